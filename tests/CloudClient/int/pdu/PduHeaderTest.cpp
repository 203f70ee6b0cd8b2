// Header sets built through their setters rather than decoded.
#include "CloudClient/int/pdu/PduHeader.h"

#include <gtest/gtest.h>

#include "CloudClient/int/pdu/PduParser.h"
#include "support/foundation/Octets.h"

using namespace velora::cloud;
using namespace velora::testsupport;
using H = PduHeader;

namespace {

EncodedStringValue address(std::string_view number) { return EncodedStringValue(Bytes() + number); }

// An m-delivery-ind but for its To field.
PduHeader deliveryWithoutTo() {
    PduHeader headers;
    headers.setOctetWithValue(H::kDeliveryInd, H::kMessageType);
    // The version is held without the high bit it has on the wire: 0x92 in a PDU is 0x12 (18)
    // here.
    headers.setOctetWithValue(0x12, H::kMmsVersion);
    headers.setLongInteger(1, H::kDate);
    headers.setTextString(Bytes() + "id", H::kMessageId);
    // 129 is 0x81, with the high bit kept, unlike the version above.
    headers.setOctetWithValue(129, H::kStatus);
    return headers;
}

TEST(PduHeaderTest, AddressListsAreSetWholeAsACopy) {
    std::vector<EncodedStringValue> list{address("139"), address("138")};
    PduHeader headers;
    for (const int field : {H::kBcc, H::kCc, H::kTo}) {
        EXPECT_TRUE(headers.setEncodedStringValues(list, field)) << field;
        EXPECT_EQ(headers.getEncodedStringValues(field), list) << field;
    }
    // These fields hold a single value, so a list is refused and nothing is stored under them.
    for (const int field : {H::kFrom, H::kSubject, H::kMessageId}) {
        EXPECT_FALSE(headers.setEncodedStringValues(list, field)) << field;
        EXPECT_TRUE(headers.getEncodedStringValues(field).empty()) << field;
    }
    EXPECT_FALSE(headers.setEncodedStringValues(std::nullopt, H::kTo));

    list.push_back(address("137"));
    // Still two: neither the refused nullopt above nor the address just pushed onto the local list
    // touches what the header set holds.
    EXPECT_EQ(headers.getEncodedStringValues(H::kTo).size(), 2u);
    headers.appendEncodedStringValue(address("136"), H::kTo);
    EXPECT_EQ(headers.getEncodedStringValues(H::kTo).size(), 3u);
}

// A list set for To makes the field present when it holds an address; a
// header map set whole carries every field.
TEST(PduHeaderTest, SetListsAndMapsCountForTheRequiredFields) {
    PduHeader headers = deliveryWithoutTo();
    // Setting an empty list succeeds, yet the check still finds To missing. Presence depends on an
    // address being there, not on the setter having been called.
    ASSERT_TRUE(headers.setEncodedStringValues(std::vector<EncodedStringValue>{}, H::kTo));
    EXPECT_FALSE(PduParser::checkHeader(&headers));
    ASSERT_TRUE(headers.setEncodedStringValues(std::vector{address("139")}, H::kTo));
    EXPECT_TRUE(PduParser::checkHeader(&headers));

    PduHeader copy;
    // The map brings the message type along with the other fields, so the copy passes the check
    // without a setter call of its own.
    copy.setMHeaderMap(headers.mHeaderMap());
    EXPECT_EQ(copy.pduType(), H::kDeliveryInd);
    EXPECT_TRUE(PduParser::checkHeader(&copy));
    // The new map replaces the old one. Were it merged in, the earlier fields would remain and the
    // check would still pass.
    copy.setMHeaderMap({});
    EXPECT_FALSE(PduParser::checkHeader(&copy));
}

}  // namespace
