/*
 * Checks that an encoded string stores raw bytes and decodes them only when read, so changing the
 * character set changes the text without touching the data, and bytes that do not fit the set give
 * no text.
 */
#include "CloudClient/int/pdu/EncodedStringValue.h"

#include <gtest/gtest.h>

#include "CloudClient/int/pdu/CharacterSets.h"
#include "support/foundation/Octets.h"

using namespace velora::cloud;
using namespace velora::testsupport;

namespace {

// Text grows by appending and reads in the character set it is given.
TEST(EncodedStringValueTest, AppendedTextReadsInItsCharacterSet) {
    EncodedStringValue value(std::nullopt);
    value.appendTextString(std::nullopt);
    EXPECT_TRUE(value.mData().empty());
    value.appendTextString(Bytes() + "caf");
    value.appendTextString(bytes({0xE9}));
    value.appendTextString(Bytes());
    EXPECT_EQ(value.mData(), Bytes() + "caf" + bytes({0xE9}));
    EXPECT_EQ(value.getString(), std::nullopt) << "not UTF-8";

    // The same four bytes now read as text, with 0xE9 becoming U+00E9.
    value.setMCharacterSet(4);
    EXPECT_EQ(value.mCharacterSet(), 4);
    EXPECT_EQ(value.getString(), "caf\u00E9");

    value.setMData(Bytes() + "\u00E9t\u00E9");
    value.setMCharacterSet(CharacterSets::kAny);
    EXPECT_EQ(value.getString(), "\u00E9t\u00E9");
}

}  // namespace
