/*
 * Sends XML requests to a password-protected box and compares the reply text for sign-in, lock,
 * session, password change, sign-out and reminder. The fixture sets one account's password before
 * each test, and its helpers wrap a request and look up the digest to send. State builds up inside
 * the box, so the order of requests within a test matters.
 */
#include <gtest/gtest.h>

#include <map>

#include "testserver/SafeBox.h"

using namespace velora::testserver;

namespace {

constexpr const char* kAccount = "13800138000";
// The lower-case SHA-256 of each password the tests send.
const std::map<std::string, std::string> kDigests = {
    {"secret", "2bb1b87d13acad6621975845e70f331de99e587ba9d7a8235e210fccde5a0411"},
    {"next", "c6c1c9a9c8543f1e4cd980064cf1625eeb61a90703b2464fff039f21682508b3"},
    {"wrong", "8810ad581e59f2bc3928b261707a71308f7e139eb04820366dc4d5c18d980225"},
};

}  // namespace

class SafeBoxTest : public ::testing::Test {
protected:
    SafeBox box;

    // The box is given the password in clear here, whereas a sign-in sends its SHA-256 digest.
    void SetUp() override { box.setPassword(kAccount, "secret"); }

    // The inner text goes in as raw XML and must be well formed, since the parse result is
    // dereferenced at once.
    std::string send(const std::string& root, const std::string& inner, const std::string& session = {}) {
        auto request = XmlRequest::parse("<" + root + "><account>" + kAccount + "</account>" + inner + "</" + root + ">");
        return box.reply(*request, session);
    }
    std::string login(const std::string& password) {
        return send("appLogin", "<pwd>" + kDigests.at(password) + "</pwd>");
    }
};

TEST_F(SafeBoxTest, ARightPasswordOpensASessionAndAWrongOneCountsFailures) {
    EXPECT_EQ(login("wrong"), "<result resultCode=\"0\"><appLoginRspInfo><status>2</status>"
                              "<pwdValFailNum>1</pwdValFailNum></appLoginRspInfo></result>");
    EXPECT_FALSE(box.session(kAccount));

    EXPECT_EQ(login("secret"), "<result resultCode=\"0\"><appLoginRspInfo><status>0</status>"
                               "<appSessionID>safebox-session-1</appSessionID></appLoginRspInfo></result>");
    EXPECT_EQ(box.session(kAccount), "safebox-session-1");
    EXPECT_NE(send("getAppLoginStatus", "").find("<status>0</status>"), std::string::npos);
}

TEST_F(SafeBoxTest, LocksAfterFiveFailuresEvenForTheRightPassword) {
    for (int i = 1; i <= SafeBox::kMostFailures; ++i) {
        // The closing bracket after the number keeps 1 from matching 10 or more.
        EXPECT_NE(login("wrong").find("<pwdValFailNum>" + std::to_string(i) + "<"), std::string::npos);
    }
    // The lock outranks the right password: status 3 comes back instead of 0, and no session
    // opens.
    EXPECT_NE(login("secret").find("<status>3</status>"), std::string::npos);
    EXPECT_FALSE(box.session(kAccount));
}

TEST_F(SafeBoxTest, SignOutAndPasswordChangeNeedTheOpenSession) {
    login("secret");
    const std::string newDigest = "<newPwd>" + kDigests.at("next") + "</newPwd>";

    EXPECT_NE(send("setAppPwd", newDigest, "guess").find("resultCode=\"9501\""), std::string::npos);
    EXPECT_NE(send("setAppPwd", newDigest, "safebox-session-1").find("<status>0</status>"), std::string::npos);
    // Sign-out names the session in an element of the body, while the password change takes it
    // from the second argument of reply().
    EXPECT_NE(send("appLogout", "<x-app-sessionid>guess</x-app-sessionid>").find("9501"), std::string::npos);
    EXPECT_EQ(send("appLogout", "<x-app-sessionid>safebox-session-1</x-app-sessionid>"),
              "<result resultCode=\"0\"></result>");
    EXPECT_NE(send("getAppLoginStatus", "").find("<status>1</status>"), std::string::npos);
    EXPECT_NE(login("next").find("<status>0</status>"), std::string::npos);
}

TEST_F(SafeBoxTest, AnswersABoxWithoutPasswordAndRefusesANewPasswordInClear) {
    const std::string other = "<account>13900000000</account>";
    // Built by hand because send() would insert kAccount, which has a password.
    EXPECT_NE(box.reply(*XmlRequest::parse("<appLogin>" + other + "<pwd>x</pwd></appLogin>"), "")
                  .find("<status>1</status>"),
              std::string::npos);
    EXPECT_NE(box.reply(*XmlRequest::parse("<getAppPwd>" + other + "</getAppPwd>"), "").find("9503"),
              std::string::npos);
    // No session is given either, yet the expected code is 9502 for the clear text and not 9501.
    EXPECT_NE(send("setAppPwd", "<newPwd>next</newPwd>").find("9502"), std::string::npos);

    EXPECT_EQ(send("getAppPwd", ""), "<result resultCode=\"0\"></result>");
    EXPECT_EQ(box.remindersSent(kAccount), 1);
}
