/*
 * Checks how a token is read from the body of a token reply and how it survives storage in the
 * keychain. Parsing malformed text still yields a token, with empty fields for what could not be
 * read, whereas a keychain lookup that finds nothing yields no token.
 */
#include "Classes/sharing/oauth/Oa1Token.h"

#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"

namespace velora::app {
namespace {

struct Expected {
    std::string key, secret, pin;
};

void expectToken(const Oa1Token& token, const Expected& expected, const std::string& body) {
    // The body only labels a failure; it is cut because one case is over 200,000 characters long.
    EXPECT_EQ(token.key(), expected.key) << body.substr(0, 60);
    EXPECT_EQ(token.secret(), expected.secret) << body.substr(0, 60);
    EXPECT_EQ(token.pin(), expected.pin) << body.substr(0, 60);
}

TEST(Oa1TokenTest, ReadsTheThreeNamesOfATokenReply) {
    const std::string body = "oauth_token=ab%2Bc&oauth_token_secret=s%E4%BA%91&name=x&oauth_verifier=A%2BB";
    // Key and secret are decoded, but the pin stays as it came: "A%2BB", not "A+B".
    expectToken(Oa1Token::fromHTTPResponseBody(body), {"ab+c", "s云", "A%2BB"}, body);
    expectToken(Oa1Token(), {"", "", ""}, "plain");
}

TEST(Oa1TokenTest, MalformedReplies) {
    const std::string longKey(200000, 'k');
    // The last of two equal names wins, and a value that cannot be decoded becomes empty.
    const std::vector<std::pair<std::string, Expected>> cases = {
        {"oauth_token", {"", "", ""}},
        {"oauth_token=a&oauth_token=b", {"b", "", ""}},
        {"oauth_token=%zz&oauth_token_secret=%", {"", "", ""}},
        {"oauth_token=%FF%FE", {"", "", ""}},
        {"oauth_token=a#b#c&oauth_token_secret=?s?t", {"a#b#c", "?s?t", ""}},
        {"oauth_token=a=b", {"a", "", ""}},
        {"oauth_token=" + longKey, {longKey, "", ""}},
        {"", {"", "", ""}},
        {"<html>500</html>", {"", "", ""}},
    };
    for (const auto& [body, expected] : cases) expectToken(Oa1Token::fromHTTPResponseBody(body), expected, body);
}

TEST(Oa1TokenTest, KeptInTheKeychain) {
    testsupport::TempDirectory folder;
    Paths::setDataDirectory(folder.path().string());
    EXPECT_FALSE(Oa1Token::fromKeychain("tx", "velora"));
    EXPECT_TRUE(Oa1Token("key", "secret").storeInKeychain("tx", "velora"));
    const auto kept = Oa1Token::fromKeychain("tx", "velora");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->key(), "key");
    EXPECT_EQ(kept->secret(), "secret");
    // The first name is part of the lookup, so another one finds nothing.
    EXPECT_FALSE(Oa1Token::fromKeychain("sina", "velora"));
    // The setting is static and would otherwise outlast this test, still naming the temporary
    // folder.
    Paths::setDataDirectory("");
}

}  // namespace
}  // namespace velora::app
