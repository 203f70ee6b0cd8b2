/*
 * Feeds decoded token replies to an authorization object and reads back what it holds afterwards.
 * The reply's time goes into take as plain seconds, and the validity checks get their own time the
 * same way, so no clock takes part. The first test runs its replies one after another on a single
 * object, and each step relies on what the one before left there.
 */
#include "Classes/sharing/sina/SinaAuthorization.h"

#include <gtest/gtest.h>

#include "formats/json/JSONDecoder.h"

namespace velora::app {
namespace {

// Not limited to objects: the "[]" row below sends an array through here, and take has to refuse
// it.
Value tokenReply(const std::string& json) {
    return formats::json::JSONDecoder::objectFromJSONData(Bytes(json.begin(), json.end()), formats::json::JDParseStrict,
                                                          nullptr);
}

// "remind_in" 0 never expires, another is seconds from the reply, and none
// keeps the expiry there was; a reply without token or user id, or with
// either null, changes nothing.
TEST(SinaAuthorizationTest, ATokenReplySignsInUntilItsRemindIn) {
    SinaAuthorization authorization;
    ASSERT_TRUE(authorization.take(tokenReply(R"({"access_token":"T1","uid":9,"remind_in":"0","refresh_token":"R1"})"), 100));
    EXPECT_EQ(authorization.accessToken(), "T1");
    EXPECT_EQ(authorization.userID(), "9");
    EXPECT_EQ(authorization.refreshToken(), "R1");
    EXPECT_EQ(authorization.expirationDate(), SinaAuthorization::kDistantFuture);
    EXPECT_TRUE(authorization.isValid(1e10));

    // Taken at 100 with 3600 seconds to live, so the expiry is 3700. That second itself still
    // counts as valid, and 3700.5 is past it. R1 is gone because this reply brings no refresh
    // token.
    ASSERT_TRUE(authorization.take(tokenReply(R"({"access_token":"T2","uid":"9","remind_in":3600})"), 100));
    EXPECT_EQ(authorization.expirationDate()->secondsSince1970, 3700);
    EXPECT_EQ(authorization.refreshToken(), std::nullopt);
    EXPECT_TRUE(authorization.isValid(3700));
    EXPECT_TRUE(authorization.isExpired(3700.5));
    EXPECT_FALSE(authorization.isValid(3700.5));
    EXPECT_TRUE(authorization.isLoggedIn()) << "an expired sign-in is still one";

    // Even at 5000 the old 3700 stays, although it has passed by then.
    ASSERT_TRUE(authorization.take(tokenReply(R"({"access_token":"T3","uid":"9"})"), 5000));
    EXPECT_EQ(authorization.expirationDate()->secondsSince1970, 3700);

    for (const char* refused : {R"({"uid":"9","remind_in":1})", R"({"access_token":"T4","remind_in":1})",
                                R"({"access_token":null,"uid":"9"})", "[]"}) {
        EXPECT_FALSE(authorization.take(tokenReply(refused), 5000)) << refused;
    }
    EXPECT_EQ(authorization.accessToken(), "T3");
    EXPECT_EQ(authorization.expirationDate()->secondsSince1970, 3700);
}

TEST(SinaAuthorizationTest, ClearingForgetsTheSignInButNotItsRefreshToken) {
    SinaAuthorization authorization;
    EXPECT_FALSE(authorization.isLoggedIn());
    EXPECT_FALSE(authorization.isExpired(1e10)) << "no expiry is never past";
    // Taken at 0, so a full sign-in with an expiry of 60 is there to be cleared.
    authorization.take(tokenReply(R"({"access_token":"T","uid":"9","remind_in":60,"refresh_token":"R"})"), 0);
    authorization.clear();
    EXPECT_FALSE(authorization.isLoggedIn());
    EXPECT_EQ(authorization.accessToken(), std::nullopt);
    EXPECT_EQ(authorization.userID(), std::nullopt);
    EXPECT_EQ(authorization.expirationDate(), std::nullopt);
    EXPECT_EQ(authorization.refreshToken(), "R");
}

}  // namespace
}  // namespace velora::app
