// The header block of the MMS decoder and the check of its required fields.
#include <gtest/gtest.h>

#include "CloudClient/int/pdu/PduParser.h"
#include "support/foundation/Octets.h"

using namespace velora::cloud;
using namespace velora::testsupport;
using H = PduHeader;

namespace {

// Message type, transaction id, version and date of a retrieve-conf.
Bytes retrieveConfStart() {
    // 0x98 opens the transaction id, a text that ends at the zero octet. After 0x85, the octet
    // 0x04 is the length of the date, whose four octets give 0x512E5C80.
    return bytes({0x8C, 0x84, 0x98}) + "T1" + bytes({0x00, 0x8D, 0x92, 0x85, 0x04, 0x51, 0x2E, 0x5C, 0x80});
}

// 0x84 is the Content-Type field and 0x1B its length, 27: one octet for the media type, 8 for the
// start parameter with its code and terminator, and 18 for the type parameter likewise. The last
// zero octet lies outside that length and is the part count of an empty body. The header block
// ends with this field, so the tests put the fields they try out in front of it.
const Bytes kRelatedType = bytes({0x84, 0x1B, 0xB3, 0x8A}) + "<0000>" + bytes({0x00, 0x89}) + "application/smil" +
                           bytes({0x00, 0x00});

// Null means that a field made the block unreadable. A required field that is missing does not
// show here, only in checkHeader.
std::shared_ptr<PduHeader> headersOf(const Bytes& pdu) {
    PduParser parser;
    return parser.parseHeaders(pdu);
}

TEST(PduParserHeadersTest, ARetrieveConfHeaderBlock) {
    PduParser parser;
    const Bytes pdu = retrieveConfStart() + kRelatedType;
    auto headers = parser.parseHeaders(pdu);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->pduType(), H::kRetrieveConf);
    EXPECT_EQ(text(headers->getTextString(H::kTransactionId)), "T1");
    // The wire octet 0x92 loses its high bit and becomes 18.
    EXPECT_EQ(headers->getOctet(H::kMmsVersion), 18);
    EXPECT_EQ(headers->getLongInteger(H::kDate), 0x512E5C80);
    EXPECT_EQ(text(headers->getTextString(H::kContentType)), "application/vnd.wap.multipart.related");
    // The start and type parameters are kept on the parser, not in the header set, since they are
    // needed later to place the parts.
    EXPECT_EQ(text(parser.mStartParam()), "<0000>");
    EXPECT_EQ(text(parser.mTypeParam()), "application/smil");
    // The cursor stands at the body.
    EXPECT_EQ(parser.readRange().location, pdu.size() - 1);
    EXPECT_TRUE(PduParser::checkHeader(headers.get()));
}

TEST(PduParserHeadersTest, Addresses) {
    const Bytes pdu = retrieveConfStart() + bytes({0x97}) + "13800138000/TYPE=PLMN" + bytes({0x00, 0x97}) +
                      "a@b.c" + bytes({0x00, 0x89, 0x01, 0x81}) + kRelatedType;
    auto headers = headersOf(pdu);
    ASSERT_TRUE(headers);
    auto to = headers->getEncodedStringValues(H::kTo);
    // A repeated To field adds to the list instead of replacing the address before it.
    ASSERT_EQ(to.size(), 2u);
    // The address is cut at the slash, which drops the "/TYPE=PLMN" suffix. The mail address has
    // no slash and stays whole.
    EXPECT_EQ(text(to[0].getTextString()), "13800138000");
    EXPECT_EQ(text(to[1].getTextString()), "a@b.c");
    auto from = headers->getEncodedStringValue(H::kFrom);
    ASSERT_TRUE(from);
    // The From value is one octet long, the token 0x81, and holds no address. A fixed text is
    // stored in its place, so a reader must not take every From value for a real sender.
    EXPECT_EQ(text(from->getTextString()), "insert-address-token");
    EXPECT_EQ(from->getCharacterSet(), 106);

    // Here the token 0x80 says that an address follows. The length 7 covers the token, the five
    // characters of "139/T" and the terminator. This address is cut at the slash too.
    auto present = headersOf(retrieveConfStart() + bytes({0x89, 0x07, 0x80}) + "139/T" + bytes({0x00}) + kRelatedType);
    ASSERT_TRUE(present);
    EXPECT_EQ(text(present->getEncodedStringValue(H::kFrom)->getTextString()), "139");
}

TEST(PduParserHeadersTest, OctetFields) {
    struct Case {
        Bytes field;
        int code;
        std::optional<int> stored;
    };
    // A field without a stored value makes the whole block fail. Priority takes 0x82 but not 0x83,
    // while the two status fields replace codes instead of refusing them: 0xC8 (200) and 0xC3
    // (195) become 192, and 0x10 and 0x85 become 224. The store status 0xE4 (228) is kept as it
    // is.
    const Case cases[] = {
        {bytes({0x8F, 0x82}), H::kPriority, 130},
        {bytes({0x8F, 0x83}), H::kPriority, std::nullopt},
        {bytes({0x92, 0xC8}), H::kResponseStatus, 192},
        {bytes({0x92, 0x10}), H::kResponseStatus, 224},
        {bytes({0x99, 0x85}), H::kRetrieveStatus, 224},
        {bytes({0x99, 0xC3}), H::kRetrieveStatus, 192},
        {bytes({0xA5, 0xE4}), H::kStoreStatus, 228},
        {bytes({0x86, 0x81}), H::kDeliveryReport, 129},
        {bytes({0x86, 0x82}), H::kDeliveryReport, std::nullopt},
        {bytes({0x8C, 0x89}), H::kMessageType, std::nullopt},
        {bytes({0x8C, 0x98}), H::kMessageType, std::nullopt},
    };
    for (const auto& c : cases) {
        auto headers = headersOf(c.field + kRelatedType);
        ASSERT_EQ(headers != nullptr, c.stored.has_value()) << c.code;
        if (headers) {
            EXPECT_EQ(headers->getOctet(c.code), *c.stored) << c.code;
        }
    }
}

TEST(PduParserHeadersTest, SkippedFieldsAndMessageClasses) {
    // 0xA6 takes no value: the next octet is a field code.
    auto skipped = headersOf(bytes({0xA6, 0x8F, 0x80}) + kRelatedType);
    ASSERT_TRUE(skipped);
    // Had 0xA6 swallowed an octet as its value, 0x8F would be gone and no priority would be
    // stored.
    EXPECT_EQ(skipped->getOctet(H::kPriority), 128);

    // An application header's token and its text value are both skipped.
    auto application = headersOf(Bytes() + "X-Extra" + bytes({0x00}) + "value" + bytes({0x00, 0x8F, 0x81}) +
                                  kRelatedType);
    ASSERT_TRUE(application);
    EXPECT_EQ(application->getOctet(H::kPriority), 129);

    struct Case {
        Bytes value;
        std::string stored;
    };
    // A class is either a code, stored as its name, or a text, stored as it stands. An unknown
    // code stores nothing but does not fail the block, unlike an unknown priority.
    const Case classes[] = {
        {bytes({0x82}), "informational"},
        {bytes({0x80}), "personal"},
        {Bytes() + "club" + bytes({0x00}), "club"},
        {bytes({0x84}), "(nothing)"},
        {bytes({0xFF}), "(nothing)"},
    };
    for (const auto& c : classes) {
        auto headers = headersOf(bytes({0x8A}) + c.value + bytes({0x8F, 0x80}) + kRelatedType);
        ASSERT_TRUE(headers) << c.stored;
        EXPECT_EQ(text(headers->getTextString(H::kMessageClass)), c.stored);
        // The priority sits right behind the class value, so reading it shows that the cursor
        // moved past the value in each case, the unknown codes included.
        EXPECT_EQ(headers->getOctet(H::kPriority), 128) << c.stored;
    }
}

TEST(PduParserHeadersTest, LongIntegersAndTheirFailures) {
    // The length 5 covers the token 0x81 and a long integer of three octets, 0x015180, which is
    // 86400, a day in seconds. It is stored as sent, with no current time added.
    auto expiry = headersOf(bytes({0x88, 0x05, 0x81, 0x03, 0x01, 0x51, 0x80}) + kRelatedType);
    ASSERT_TRUE(expiry);
    EXPECT_EQ(expiry->getLongInteger(H::kExpiry), 0x015180);
    // Nine octets do not fit in 64 bits. In a date this fails the block.
    EXPECT_FALSE(headersOf(bytes({0x85, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + kRelatedType));
    // The count comes in the short form: 0x85 without its high bit is 5.
    auto count = headersOf(bytes({0xAD, 0x85}) + kRelatedType);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->getLongInteger(H::kMessageCount), 5);
    // The date announces four octets and only one is left.
    EXPECT_FALSE(headersOf(bytes({0x85, 0x04, 0x51})));
}

TEST(PduParserHeadersTest, RequiredFields) {
    auto make = [](const Bytes& pdu) { return headersOf(pdu + kRelatedType); };
    // Parsing succeeds without a version. Callers therefore have to run checkHeader as well, since
    // a header set that parsed may still be incomplete.
    auto noVersion = make(bytes({0x8C, 0x84, 0x85, 0x01, 0x01}));
    ASSERT_TRUE(noVersion);
    EXPECT_FALSE(PduParser::checkHeader(noVersion.get()));

    const Bytes delivery = bytes({0x8C, 0x86, 0x8D, 0x92, 0x85, 0x01, 0x01, 0x8B}) + "id" + bytes({0x00, 0x95, 0x81});
    auto withoutTo = make(delivery);
    ASSERT_TRUE(withoutTo);
    EXPECT_FALSE(PduParser::checkHeader(withoutTo.get()));
    // To is the only field added to the same octets, so it alone turns the result from false to
    // true.
    auto withTo = make(delivery + bytes({0x97}) + "139" + bytes({0x00}));
    ASSERT_TRUE(withTo);
    EXPECT_TRUE(PduParser::checkHeader(withTo.get()));

    auto noDate = make(bytes({0x8C, 0x84, 0x8D, 0x92}));
    ASSERT_TRUE(noDate);
    EXPECT_FALSE(PduParser::checkHeader(noDate.get()));
    // A null header set is a plain false, so the result of a failed parse can be passed on without
    // a test of its own.
    EXPECT_FALSE(PduParser::checkHeader(nullptr));
}

}  // namespace
