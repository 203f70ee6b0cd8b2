/*
 * Drives the safe-box manager without a network, comparing the requests it builds and the
 * dictionaries and statuses it makes from reply texts. The manager carries state between the two:
 * a successful sign-in reply stores a session, later sign-out and password-change requests send
 * it, and a sign-out reply clears it. The order of calls within a test therefore matters, while
 * the fixture gives each test its own manager that starts without a session.
 */
#include "CloudClient/int/business/SafeBoxMgr.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/HttpParam.h"
#include "formats/codec/DigitalSignatureAlgorithm.h"
#include "formats/xml/TreeXMLDocument.h"

using namespace velora::cloud;
using namespace velora::formats::codec;
using namespace velora::formats::xml;

namespace {

// A complete successful sign-in: result code 0, status 0 and a session. The refused sign-ins below
// each lack one of these.
const std::string kOpened = "<result resultCode=\"0\"><appLoginRspInfo><status>0</status>"
                            "<appSessionID>S1</appSessionID></appLoginRspInfo></result>";

// The result code is fixed at 0, so the inner status alone decides the outcome; the second
// argument is placed after it as sibling elements.
std::string loginReply(const std::string& status, const std::string& more = {}) {
    return "<result resultCode=\"0\"><appLoginRspInfo><status>" + status + "</status>" + more +
           "</appLoginRspInfo></result>";
}

class SafeBoxMgrTest : public ::testing::Test {
protected:
    SafeBoxMgr manager;
    DictRef account = Dict::make({{"account", "13800138000"}});

    // The default dictionary is created anew on each call, so results of one reply never show up
    // in the next.
    int reply(int type, const std::string& xml, DictRef output = Dict::make()) {
        return manager.parseXml(xml, type, output);
    }
};

TEST_F(SafeBoxMgrTest, AcceptsItsBlockAndBuildsOnlyItsFiveTypes) {
    EXPECT_TRUE(manager.canHandleReq(9000));
    EXPECT_TRUE(manager.canHandleReq(9999));
    EXPECT_FALSE(manager.canHandleReq(10000));
    EXPECT_FALSE(manager.createXmlRequest(account, 9005));
    EXPECT_EQ(manager.parameterCheck(account, 9005), 0);
    EXPECT_EQ(manager.parseXml(kOpened, 9005, Dict::make()), 0);
    // The shared instance is a different object, so a session stored by these tests stays out of
    // it.
    EXPECT_NE(&SafeBoxMgr::getInstance(), &manager);
}

TEST_F(SafeBoxMgrTest, RequestBodies) {
    struct Case {
        int type;
        DictRef dict;
        std::string body;
    };
    // Sign-in and password change must both send this digest in place of the password, including
    // for text outside ASCII.
    const std::string digest = DigitalSignatureAlgorithm::sha256("pässword");
    // Without a session the sign-out still writes its x-app-sessionid element, but empty; a
    // missing account is likewise written as an empty element.
    const Case cases[] = {
        {9000, Dict::make({{"account", "138"}, {"password", "pässword"}}),
         "<appLogin><account>138</account><pwd>" + digest + "</pwd></appLogin>"},
        {9001, account, "<appLogout><account>13800138000</account><x-app-sessionid></x-app-sessionid></appLogout>"},
        {9002, Dict::make({{"account", "138"}, {"newPassword", "pässword"}}),
         "<setAppPwd><account>138</account><newPwd>" + digest + "</newPwd></setAppPwd>"},
        {9003, account, "<getAppPwd><account>13800138000</account></getAppPwd>"},
        {9004, Dict::make(), "<getAppLoginStatus><account></account></getAppLoginStatus>"},
    };
    for (const auto& c : cases) {
        auto param = manager.createXmlRequest(c.dict, c.type);
        ASSERT_TRUE(param) << c.type;
        EXPECT_EQ(param->strBody(), c.body) << c.type;
        EXPECT_EQ(param->strUrl(), *Config::getInstance().strOseServer() + "/devapp/ISafe");
        EXPECT_EQ(param->type(), c.type);
        // Five headers is the number without a session; the next test expects six once one is
        // stored.
        EXPECT_EQ(param->dictHead()->size(), 5u) << c.type;
    }
    // SHA-256 yields 32 bytes, written as two hex digits each.
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_TRUE(TreeXMLDocument::initWithXMLString(*manager.createXmlRequest(account, 9003)->strBody(), 0, nullptr));
}

TEST_F(SafeBoxMgrTest, TheSessionOfASignInGoesWithSignOutAndPasswordChange) {
    auto output = Dict::make();
    EXPECT_EQ(reply(9000, kOpened, output), 0);
    EXPECT_EQ(Value(output).description(), "{\n    resultCode = 0;\n    status = 0;\n    appSessionID = S1;\n}");
    EXPECT_EQ(manager.appSessionID(), "S1");

    // Sign-out carries the session inside the body, whereas the password change carries it as an
    // extra, sixth header.
    EXPECT_EQ(manager.createXmlRequest(account, 9001)->strBody(),
              "<appLogout><account>13800138000</account><x-app-sessionid>S1</x-app-sessionid></appLogout>");
    auto setPassword = manager.createXmlRequest(Dict::make({{"newPassword", "n"}}), 9002);
    EXPECT_EQ(setPassword->dictHead()->get("x-app-sessionid").string(), "S1");
    EXPECT_EQ(setPassword->dictHead()->size(), 6u);

    // The variable is pointed at a new dictionary within the call, so the sign-in's values are
    // gone from the output checked next. The reply has no status element: status keeps the
    // attribute's text 00, while resultCode is given as 0.
    EXPECT_EQ(reply(9001, "<result resultCode=\"00\"/>", output = Dict::make()), 0);
    EXPECT_EQ(Value(output).description(), "{\n    resultCode = 0;\n    status = 00;\n}");
    EXPECT_FALSE(manager.appSessionID());
}

TEST_F(SafeBoxMgrTest, ARefusedSignInFailsAndKeepsOrClearsTheSession) {
    struct Case {
        std::string xml;
        int status;
        std::string output;
        OptionalText sessionAfter;
    };
    // Whether the old session survives depends on the status: 2 keeps it, 1 clears it, and 0
    // without a new session also fails and clears it. Replies with no login block, an error code
    // or broken XML leave it alone. For the description the first desc wins, and "other error"
    // stands in when there is none, even if the result code is missing too.
    const Case cases[] = {
        {loginReply("2", "<pwdValFailNum>3</pwdValFailNum>"), -1,
         "{\n    resultCode = 0;\n    status = 2;\n    pwdValFailNum = 3;\n}", "S1"},
        {loginReply("1"), -1, "{\n    resultCode = 0;\n    status = 1;\n}", std::nullopt},
        {loginReply("0"), -1, "{\n    resultCode = 0;\n    status = 0;\n}", std::nullopt},
        {"<result resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}", "S1"},
        {"<result resultCode=\"9501\"/>", -1, "{\n    resultCode = 9501;\n    description = \"other error\";\n}",
         "S1"},
        {"<result resultCode=\"9501\"><desc>a</desc><desc>b</desc></result>", -1,
         "{\n    resultCode = 9501;\n    description = a;\n}", "S1"},
        {"<result>", -1, "{\n}", "S1"},
        {"<result/>", -1, "{\n    description = \"other error\";\n}", "S1"},
    };
    for (const auto& c : cases) {
        // Stored again in each round because some cases clear it; without this the outcome of a
        // case would depend on the one before.
        manager.setAppSessionID("S1");
        auto output = Dict::make();
        EXPECT_EQ(reply(9000, c.xml, output), c.status) << c.xml;
        EXPECT_EQ(Value(output).description(), c.output) << c.xml;
        EXPECT_EQ(manager.appSessionID(), c.sessionAfter) << c.xml;
    }
}

TEST_F(SafeBoxMgrTest, OtherReplies) {
    struct Case {
        int type;
        std::string xml;
        int status;
        std::string output;
    };
    // Types differ in what counts as success. A password change needs a login block with status 0.
    // Type 9003 needs no block and gets its status from the result code. Type 9004 needs the block
    // but accepts status 1, since there the status is the answer and not a verdict.
    const Case cases[] = {
        {9002, loginReply("0"), 0, "{\n    resultCode = 0;\n    status = 0;\n}"},
        {9002, loginReply("1"), -1, "{\n    resultCode = 0;\n    status = 1;\n}"},
        {9002, "<result resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {9003, "<result resultCode=\"0\"/>", 0, "{\n    resultCode = 0;\n    status = 0;\n}"},
        {9003, "<result resultCode=\"9503\"><desc>none</desc></result>", -1,
         "{\n    resultCode = 9503;\n    description = none;\n}"},
        {9004, loginReply("1"), 0, "{\n    resultCode = 0;\n    status = 1;\n}"},
        {9004, "<result resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
    };
    for (const auto& c : cases) {
        auto output = Dict::make();
        EXPECT_EQ(reply(c.type, c.xml, output), c.status) << c.type << c.xml;
        EXPECT_EQ(Value(output).description(), c.output) << c.type << c.xml;
    }
}

// The request's account must equal the number held in Config; another number and a missing account
// are both rejected with -1.
TEST_F(SafeBoxMgrTest, AccountCheckComparesWithTheSignedInNumber) {
    Config::getInstance().setStrMobileNumber("13800138000");
    EXPECT_EQ(manager.accountCheck(account), 0);
    EXPECT_EQ(manager.accountCheck(Dict::make({{"account", "139"}})), -1);
    EXPECT_EQ(manager.accountCheck(Dict::make()), -1);
    Config::getInstance().setBRelease(false);
}

}  // namespace
