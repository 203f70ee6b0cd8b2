// The body of the MMS decoder: parts, their headers, data and placement.
#include <gtest/gtest.h>

#include <regex>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/pdu/PduParser.h"
#include "support/log/CapturingLogger.h"
#include "support/foundation/Octets.h"
#include "testserver/MessageSeeds.h"
#include "testserver/MmsPduWriter.h"
#include "testserver/TextCodec.h"

using namespace velora::cloud;
using namespace velora::testsupport;
using Writer = velora::testserver::MmsPduWriter;

namespace {

// A nullopt name builds a part without a name parameter. The data is copied octet by octet, with
// no terminator added.
Writer::Part part(std::string type, std::optional<std::string> name, std::string_view data) {
    Writer::Part made;
    made.contentType = std::move(type);
    made.name = std::move(name);
    made.data = Bytes(data.begin(), data.end());
    return made;
}

// Each decode gets a new parser, because the start and type parameters stay on the parser and
// would otherwise place the parts of the next message. The result is null when the decode fails or
// the PDU has no body.
std::shared_ptr<PduBody> decode(const Bytes& pdu) {
    PduParser parser;
    return parser.parseData(pdu);
}

std::shared_ptr<PduBody> decode(const Writer::Message& message) { return decode(Writer::retrieveConf(message)); }

// Names come in body order, so comparing the list checks both which parts were decoded and where
// they were placed.
std::vector<std::string> names(const PduBody& body) {
    std::vector<std::string> found;
    for (const auto& entry : body.getAllParts()) found.push_back(text(entry->getName()));
    return found;
}

// Every error-level line the decode of `pdu` writes.
std::vector<std::string> errorsOf(const Bytes& pdu) {
    // The logger must be attached and the level set before the decode, or its lines are lost. The
    // level is set through a free function and outlives this call, so it goes back to 0 before the
    // logger is detached. The captured lines stay readable after that.
    auto logger = CapturingLogger::attach();
    zzSetLogLevel(ClientLog::kError);
    decode(pdu);
    zzSetLogLevel(0);
    logger->detach();
    return logger->messages();
}

TEST(PduParserBodyTest, TheStartPartGoesFirst) {
    Writer::Message message;
    // The start parameter names a Content-ID. The part carrying it is third in the message, so
    // finding it first shows that it was moved, while the other two keep their order.
    message.start = "<0000>";
    message.startType = "application/smil";
    message.parts = {part("image/jpeg", "a.jpg", "J"), part("text/plain", "b.txt", "T"),
                     part("application/smil", "s.smil", "<smil/>")};
    message.parts[2].contentId = "<0000>";
    auto body = decode(message);
    ASSERT_TRUE(body);
    EXPECT_EQ(names(*body), (std::vector<std::string>{"s.smil", "a.jpg", "b.txt"}));

    // The type parameter places a part when the start names none.
    message.start = "<9999>";
    message.parts[2].contentId.reset();
    body = decode(message);
    ASSERT_TRUE(body);
    EXPECT_EQ(names(*body), (std::vector<std::string>{"s.smil", "a.jpg", "b.txt"}));

    // With neither parameter, no part is preferred and the parts stay in message order, the layout
    // last.
    message.start.reset();
    message.startType.reset();
    body = decode(message);
    ASSERT_TRUE(body);
    EXPECT_EQ(names(*body), (std::vector<std::string>{"a.jpg", "b.txt", "s.smil"}));
}

// Start and type parameters set on a parser place parts as decoded ones do.
TEST(PduParserBodyTest, ParametersSetOnTheParserPlaceTheParts) {
    PduParser parser;
    PduPart layout;
    layout.setContentId(Bytes() + "<0000>");
    layout.setContentType(Bytes() + "application/smil");
    // The result is where the part goes: 0 puts it at the front of the body, 1 at the end.
    EXPECT_EQ(parser.checkPartPosition(layout), 1);
    parser.setMStartParam(Bytes() + "<0000>");
    EXPECT_EQ(parser.checkPartPosition(layout), 0);
    parser.setMStartParam(Bytes() + "<9999>");
    EXPECT_EQ(parser.checkPartPosition(layout), 1);
    // The start parameter is still <9999> here. A start that matches nothing does not keep the
    // type from placing the part.
    parser.setMTypeParam(Bytes() + "application/smil");
    EXPECT_EQ(parser.checkPartPosition(layout), 0);
    // Nullopt clears a parameter, which brings back the answer of a new parser.
    parser.setMStartParam(std::nullopt);
    parser.setMTypeParam(std::nullopt);
    EXPECT_EQ(parser.checkPartPosition(layout), 1);
}

TEST(PduParserBodyTest, PartHeaders) {
    Writer::Message message;
    Writer::Part photo = part("image/jpeg", std::nullopt, "J");
    // The id is given bare but read back in angle brackets, so lookups by Content-ID need the
    // bracketed form, as the last line of this test uses it.
    photo.contentId = "0001";
    photo.filename = "photo.jpg";
    photo.contentLocation = "loc.jpg";
    Writer::Part note = part("text/plain", "note.txt", "n");
    // 106 is the registered number of UTF-8, and the part keeps the number rather than a charset
    // name.
    note.charset = 106;
    message.parts = {photo, note};
    auto body = decode(message);
    ASSERT_TRUE(body);
    auto first = body->getPart(0);
    EXPECT_EQ(text(first->getContentId()), "<0001>");
    EXPECT_EQ(text(first->getContentDisposition()), "attachment");
    EXPECT_EQ(text(first->getFilename()), "photo.jpg");
    EXPECT_EQ(text(first->getContentLocation()), "loc.jpg");
    EXPECT_EQ(text(first->getContentType()), "image/jpeg");
    EXPECT_EQ(body->getPart(1)->getCharser(), 106);
    // Both lookups return the very part object that the index gives, not an equal copy.
    EXPECT_EQ(body->getPartByFileName("photo.jpg"), first);
    EXPECT_EQ(body->getPartByContentId("<0001>"), first);
}

TEST(PduParserBodyTest, ADispositionLongerThanReadLeavesTheCursorAtItsEnd) {
    // Header length 13: content type 0x83, disposition 0xC5 of length 10
    // (attachment, Filename "a.jpg", then two octets nobody reads).
    const Bytes headers = bytes({0x83, 0xC5, 0x0A, 0x81, 0x98}) + "a.jpg" + bytes({0x00, 0x01, 0x02});
    // After the message headers come a content type (0x84, 0xA3), a part count of 1, the header
    // length 0x0D and the data length 1. The part headers are 1 octet of type, 2 of disposition
    // code and length, and 10 of disposition value, 13 in all. If the cursor stayed behind the
    // file name, the octets 0x01 and 0x02 would be taken for further headers and the data would
    // not be "x".
    const Bytes pdu = bytes({0x8C, 0x84, 0x8D, 0x92, 0x85, 0x01, 0x01, 0x84, 0xA3, 0x01, 0x0D, 0x01}) + headers +
                      bytes({'x'});
    auto body = decode(pdu);
    ASSERT_TRUE(body);
    EXPECT_EQ(text(body->getPart(0)->getFilename()), "a.jpg");
    EXPECT_EQ(body->getPart(0)->mPartData(), bytes({'x'}));
}

TEST(PduParserBodyTest, APartWithoutNamesGetsTheTimeAsItsLocation) {
    Writer::Message message;
    // The part has no name, file name, Content-ID or location, so the decoder has to make up a
    // location for it.
    message.parts = {part("text/plain", std::nullopt, "x")};
    auto body = decode(message);
    ASSERT_TRUE(body);
    const std::string location = text(body->getPart(0)->getContentLocation());
    // The value depends on the clock, so only its shape is compared: digits, a dot and six
    // decimals.
    EXPECT_TRUE(std::regex_match(location, std::regex("[0-9]+\\.[0-9]{6}"))) << location;
}

TEST(PduParserBodyTest, TransferEncodings) {
    Writer::Part base64 = part("image/gif", "a.gif", velora::testserver::TextCodec::base64(std::string_view("GIF89a")));
    base64.transferEncoding = "base64";
    // "=3D" stands for an equals sign, and "=" before a line end is a soft break that vanishes, so
    // "x=3Dy=\r\nz" becomes "x=yz".
    Writer::Part quoted = part("text/plain", "b.txt", "x=3Dy=\r\nz");
    quoted.transferEncoding = "quoted-printable";
    // "=ZZ" is no valid quoted-printable escape. That it comes through unchanged shows that an
    // encoding the decoder does not know leaves the data as it is.
    Writer::Part unknown = part("text/plain", "c.txt", "=ZZ");
    unknown.transferEncoding = "x-unknown";
    Writer::Message message;
    message.parts = {base64, quoted, unknown};
    auto body = decode(message);
    ASSERT_TRUE(body);
    EXPECT_EQ(text(body->getPart(0)->mPartData()), "GIF89a");
    EXPECT_EQ(text(body->getPart(1)->mPartData()), "x=yz");
    EXPECT_EQ(text(body->getPart(2)->mPartData()), "=ZZ");

    // G is no hex digit. Data that its declared encoding cannot decode fails the whole message,
    // not just the one part.
    message.parts = {part("text/plain", "d.txt", "=G1")};
    message.parts[0].transferEncoding = "quoted-printable";
    EXPECT_FALSE(decode(message));
    // The same data fails as base64 as well, where "=" may only pad the end.
    message.parts[0].transferEncoding = "base64";
    EXPECT_FALSE(decode(message));
}

TEST(PduParserBodyTest, AnAlternativeIsReplacedByItsFirstPart) {
    Writer::Part alternative;
    alternative.alternatives = {part("text/plain", "plain.txt", "hi"), part("text/html", "rich.html", "<p>hi</p>")};
    Writer::Message message;
    // The alternative sits between two other parts, to show that its first part takes over its
    // place in the order instead of going to the end.
    message.parts = {part("image/jpeg", "a.jpg", "J"), alternative, part("audio/amr", "v.amr", "#!AMR\n")};
    auto body = decode(message);
    ASSERT_TRUE(body);
    EXPECT_EQ(names(*body), (std::vector<std::string>{"a.jpg", "plain.txt", "v.amr"}));
    EXPECT_EQ(text(body->getPart(1)->mPartData()), "hi");

    Writer::Part empty;
    empty.contentType = PduParser::kMultipartAlternative;
    // The single zero octet is a nested body with a part count of 0. There is no first part to put
    // in its place, so the message fails rather than losing the part quietly.
    empty.data = bytes({0x00});
    message.parts = {part("image/jpeg", "a.jpg", "J"), empty};
    EXPECT_FALSE(decode(message));
}

TEST(PduParserBodyTest, AlternativesNestOnlyFourDeep) {
    // Wraps one text part in `depth` alternatives, from the inside out: each round makes the
    // result so far the only choice of a new outer part.
    auto nested = [](int depth) {
        Writer::Part innermost = part("text/plain", "deep.txt", "d");
        for (int i = 0; i < depth; ++i) {
            Writer::Part outer;
            outer.alternatives = {innermost};
            innermost = outer;
        }
        Writer::Message message;
        message.parts = {innermost};
        return message;
    };
    // Each level is replaced by its first part in turn, so four levels shrink to the innermost
    // part alone. The fifth level is refused and takes the whole message with it.
    auto four = decode(nested(4));
    ASSERT_TRUE(four);
    EXPECT_EQ(names(*four), std::vector<std::string>{"deep.txt"});
    EXPECT_FALSE(decode(nested(5)));
}

TEST(PduParserBodyTest, MessagesWithoutABody) {
    // A message with a part count of 0 yields a body without parts, not null. Null is kept for
    // failed decodes and for message types that have no body.
    Writer::Message empty;
    auto body = decode(empty);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getPartsNum(), 0u);

    // An m-notification-ind is valid but carries no body.
    const Bytes notification = bytes({0x8C, 0x82, 0x98}) + "T" + bytes({0x00, 0x8D, 0x92, 0x83}) + "http://x/1" +
                               bytes({0x00, 0x88, 0x04, 0x81, 0x02, 0x01, 0x00, 0x8A, 0x80, 0x8E, 0x01, 0x10, 0x84,
                                      0xA3, 0x00});
    EXPECT_FALSE(decode(notification));
    // The null result above is no error here, so nothing is logged. A caller cannot tell it from a
    // failure by the pointer alone.
    EXPECT_EQ(errorsOf(notification), std::vector<std::string>());

    // Message type, version and content type are there but no date (0x85), which a retrieve-conf
    // needs. The parts are not at fault: the count is 0, which is valid.
    const Bytes noDate = bytes({0x8C, 0x84, 0x8D, 0x92, 0x84, 0xA3, 0x00});
    EXPECT_EQ(errorsOf(noDate), std::vector<std::string>{"error: check header failed."});
}

TEST(PduParserBodyTest, TwoPartsNamedAlike) {
    Writer::Message message;
    message.parts = {part("text/plain", "same.txt", "1"), part("text/plain", "same.txt", "2")};
    auto body = decode(message);
    ASSERT_TRUE(body);
    ASSERT_EQ(body->getPartsNum(), 2u);
    // Both parts stay in the body, but the lookup by name finds the later one. The first can still
    // be reached by its index.
    EXPECT_EQ(body->getPartByName("same.txt"), body->getPart(1));
}

TEST(PduParserBodyTest, TheSeedMessagesDecodeToTheirParts) {
    const auto messages = velora::testserver::MessageSeeds::mmsMessages();
    auto meeting = decode(messages[0]);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(names(*meeting), (std::vector<std::string>{"layout.smil", "photo.jpg", "note.txt", "voice.amr"}));
    // The text mixes multi-byte characters with a plain "=", the escape sign of quoted-printable,
    // so a decoding step too many or too few would show here.
    EXPECT_EQ(text(meeting->getPart(2)->mPartData()),
              "明天下午三点在会议室 = 15:00 见，别忘了带上周的报告和新的样品。");
    EXPECT_EQ(meeting->getPart(1)->mPartData(), velora::testserver::MessageSeeds::jpeg());

    auto greeting = decode(messages[1]);
    ASSERT_TRUE(greeting);
    EXPECT_EQ(names(*greeting), (std::vector<std::string>{"smile.gif", "greeting.txt"}));
    EXPECT_EQ(greeting->getPart(0)->mPartData(), velora::testserver::MessageSeeds::gif());
}

}  // namespace
