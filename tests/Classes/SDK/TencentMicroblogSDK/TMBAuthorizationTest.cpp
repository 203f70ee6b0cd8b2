/*
 * Checks the sign-in record on its own: reading it from a result text, keeping it in the keychain
 * under a service name, and telling when it has expired. A result text is split into pairs and is
 * either a grant, which take applies together with the current time, or a refusal, which take
 * ignores and refusalIn turns into an error. Keychain checks go through a separate lookup, so they
 * see what was stored and not what the object still holds.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorization.h"

#include <gtest/gtest.h>

#include <map>

#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"
#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"

namespace velora::app {
namespace {

// Items are filed under the service name, so the same items looked up under a name with another
// number are not found.
constexpr const char* kAuthorizationService = "TC_1_WeiBoServiceName";
// Taken at time 1000 with a lifetime of 60 seconds, this grant expires at 1060.
constexpr const char* kGrantAt1000 =
    "access_token=T&expires_in=60&refresh_token=R&openid=O&openkey=K&name=velora_tester";

class TMBAuthorizationTest : public ::testing::Test {
protected:
    testsupport::TempDirectory folder;
    TMBAuthorization authorization;

    void SetUp() override { Paths::setDataDirectory(folder.path().string()); }
    void TearDown() override { Paths::setDataDirectory(""); }

    static std::optional<std::string> item(const char* user) {
        return KeychainUtils::getPasswordForUsername(user, kAuthorizationService);
    }
};

TEST_F(TMBAuthorizationTest, SixItemsGoToTheServiceAndComeBackFromIt) {
    authorization.take(kGrantAt1000, 1000);
    authorization.setName("");
    // One empty value makes the whole save report false, although the other items have been
    // written; a false result therefore does not mean an unchanged keychain.
    EXPECT_FALSE(authorization.save(kAuthorizationService)) << "an empty value is not stored";
    EXPECT_EQ(item(TMBAuthorization::kNameItem), std::nullopt);
    // The expiry is stored as decimal text with six places, and read turns it back into a number.
    EXPECT_EQ(item(TMBAuthorization::kExpireTimeItem), "1060.000000") << "the others are";
    authorization.setName("velora_tester");
    ASSERT_TRUE(authorization.save(kAuthorizationService));

    TMBAuthorization read;
    read.read(kAuthorizationService);
    EXPECT_EQ(read.accessToken(), "T");
    EXPECT_EQ(read.refreshToken(), "R");
    EXPECT_EQ(read.openId(), "O");
    EXPECT_EQ(read.openKey(), "K");
    EXPECT_EQ(read.expireTime(), 1060);
    EXPECT_EQ(read.name(), "velora_tester");
    TMBAuthorization elsewhere;
    elsewhere.read("TC_2_WeiBoServiceName");
    EXPECT_EQ(elsewhere.accessToken(), "");

    // The two effects differ: the six items leave the keychain, while in memory the refresh token,
    // for one, survives.
    ASSERT_TRUE(read.erase(kAuthorizationService));
    EXPECT_EQ(read.accessToken(), "");
    EXPECT_EQ(read.expireTime(), 0);
    EXPECT_EQ(read.refreshToken(), "R") << "only the token and its expiry are forgotten";
    for (const char* user : {TMBAuthorization::kAccessTokenItem, TMBAuthorization::kOpenIdItem,
                             TMBAuthorization::kOpenKeyItem, TMBAuthorization::kExpireTimeItem,
                             TMBAuthorization::kRefreshTokenItem, TMBAuthorization::kNameItem}) {
        EXPECT_EQ(item(user), std::nullopt) << user;
    }
}

// A grant signs in until its expiry; a refusal changes nothing, and a
// refresh without open id or key keeps those it had.
TEST_F(TMBAuthorizationTest, AGrantSignsInUntilItsExpiryAndARefusalChangesNothing) {
    EXPECT_FALSE(authorization.isSignedIn());
    authorization.take(kGrantAt1000, 1000);
    EXPECT_TRUE(authorization.isSignedIn());
    // The limit itself still counts as valid: 1060 is not expired and 1060.5 is.
    EXPECT_FALSE(authorization.hasExpired(1060));
    EXPECT_TRUE(authorization.hasExpired(1060.5));

    // The errorCode decides: the access_token in the same text is not taken, and the expiry stays
    // at 1060.
    authorization.take("errorCode=36&access_token=X", 2000);
    EXPECT_EQ(authorization.accessToken(), "T");
    EXPECT_EQ(authorization.expireTime(), 1060);

    // The new expiry is 2000 + 10 = 2010. The missing open id and key keep their old values, but a
    // missing name empties the name, and without one the record does not count as signed in.
    authorization.take("access_token=T2&expires_in=10&refresh_token=R2", 2000);
    EXPECT_EQ(authorization.accessToken(), "T2");
    EXPECT_EQ(authorization.expireTime(), 2010);
    EXPECT_EQ(authorization.openId(), "O");
    EXPECT_EQ(authorization.openKey(), "K");
    EXPECT_EQ(authorization.name(), "");
    EXPECT_FALSE(authorization.isSignedIn()) << "a refresh brings no name";
}

TEST(TMBAuthorizationResultTest, ARefusalCarriesItsDomainAndCode) {
    const ErrorRef refusal = TMBAuthorization::refusalIn("errorCode=36&domain=TCSDKError");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->domain(), "TCSDKError");
    EXPECT_EQ(refusal->code(), 36);
    // A text without an errorCode gives a null error, which is how callers tell a grant from a
    // refusal.
    EXPECT_FALSE(TMBAuthorization::refusalIn(kGrantAt1000));
}

TEST(TMBAuthorizationResultTest, ResultTextsSplitIntoPairs) {
    struct Case {
        std::string text;
        std::map<std::string, std::string> pairs;
    };
    const std::string longValue(50000, 'v');
    // A value ends at a second equals sign, so a=1=2 gives 1 and b==3 gives an empty value. A part
    // without an equals sign is skipped, an empty name is kept, and the last of two equal names
    // wins. Percent signs and bytes that are not UTF-8 pass through undecoded.
    const Case cases[] = {
        {"access_token=T&expires_in=60&name=n", {{"access_token", "T"}, {"expires_in", "60"}, {"name", "n"}}},
        {"novalue&a=1", {{"a", "1"}}},
        {"a=1=2&b==3", {{"a", "1"}, {"b", ""}}},
        {"a=1&a=2", {{"a", "2"}}},
        {"a=%zz&b=%", {{"a", "%zz"}, {"b", "%"}}},
        {"=x&&", {{"", "x"}}},
        {"t=" + longValue, {{"t", longValue}}},
        {std::string("k=\xff\xfe#?#?"), {{"k", "\xff\xfe#?#?"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> pairs;
        const DictRef parsed = TMBAuthorization::pairsOf(c.text);
        for (const auto& [name, value] : *parsed) pairs[name] = value.string();
        // The text is cut to 80 characters in the message, since one row is more than 50000 long.
        EXPECT_EQ(pairs, c.pairs) << c.text.substr(0, 80);
    }
}

}  // namespace
}  // namespace velora::app
