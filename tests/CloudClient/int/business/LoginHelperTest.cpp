#include <gtest/gtest.h>

#include <string>

#include "CloudClient/int/business/LoginHelper.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/Device.h"
#include "platform/crypto/Hex.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::platform::crypto;

namespace {

std::string hexRead(const std::string& text) {
    Bytes bytes;
    LoginHelper::b2s(text.c_str(), text.size(), bytes);
    return Hex::encode(bytes, Hex::Case::Upper);
}

}  // namespace

TEST(LoginHelperTest, ReadsHexadecimalPairsAsTheServerWritesThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"00FF7A", "00FF7A"},
        // Lower-case digits are not recognised: each repeats its nibble of the previous pair.
        {"3Cab", "3C3C"},
        {"ab", "00"},
        // An odd count pairs the last character with the terminator, which repeats too.
        {"12345", "123454"},
        {"F", "F0"},
        // Letters past F count on from 10 and wrap modulo 256.
        {"G0", "00"},
        {"ZZ", "53"},
        // Anything else keeps the previous pair's nibbles.
        {"7E<>", "7E7E"},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(hexRead(text), bytes) << text;
}

TEST(LoginHelperTest, SixtyFourCharactersMakeTwoBlocks) {
    std::string text(64, 'A');
    Bytes bytes;
    LoginHelper::b2s(text.c_str(), text.size(), bytes);
    ASSERT_EQ(bytes.size(), 32u);
    Bytes plain;
    EXPECT_TRUE(LoginHelper::aesDecryptEcb(bytes, Bytes(16, 'k'), plain));
    EXPECT_EQ(plain.size(), 32u);
}

TEST(LoginHelperTest, KeyTextUsesTheAppointCodeOfTheDeviceKindFromConfig) {
    auto md5 = [](const std::string& text) { return Hex::encode(Digest::md5(Digest::bytesOf(text)), Hex::Case::Upper); };
    Config& config = Config::getInstance();
    config.setBRelease(false);
    Device::current().setModel("iPad2,1");
    EXPECT_EQ(LoginHelper::makeKey("CRED", 0), md5(md5("CRED") + Config::kiPadAppointCode));
    Device::current().setModel("iPhone4,1");
    const std::string phoneKey = LoginHelper::makeKey("CRED", 0);
    EXPECT_EQ(phoneKey, md5(md5("CRED") + Config::kAppointCode));
    config.setStrAppointCode("0123456789");
    EXPECT_EQ(LoginHelper::makeKey("CRED", 0), md5(md5("CRED") + "0123456789"));
    Device::current().restoreDefaults();
    config.setBRelease(false);
}
