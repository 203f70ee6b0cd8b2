/*
 * Checks the three feedback requests, each of which travels differently. Type 10001 posts an XML
 * body with its details in headers and gets a JSON array back; 10002 and 10003 put their values in
 * the query string and get XML back. In all three the token goes into the ssic header. Base URLs
 * come from the shared Config, which the fixture fills before each test.
 */
#include "CloudClient/int/business/FeedBack.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/HttpParam.h"

using namespace velora::cloud;

namespace {

// Each test gets its own fixture and so a new FeedBack, but Config is a singleton and carries its
// settings from one test to the next.
class FeedBackTest : public ::testing::Test {
protected:
    FeedBack feedBack;
    // The expected URLs of 10002 and 10003 are built on these two values, so they must be set
    // before a request is created. The 10001 URL matches neither of them.
    void SetUp() override {
        Config::getInstance().setStrFeedBackUrl("http://fb.test:8080/marketPlat/feedback.action");
        Config::getInstance().setStrFeedBackUploadUrl("http://up.test:8081");
    }
    void TearDown() override { Config::getInstance().setBRelease(false); }
};

TEST_F(FeedBackTest, AcceptsItsBlockAndBuildsOnlyItsThreeTypes) {
    EXPECT_TRUE(feedBack.canHandleReq(10000));
    EXPECT_TRUE(feedBack.canHandleReq(10999));
    EXPECT_FALSE(feedBack.canHandleReq(11000));
    // 10004 lies inside the accepted block but has neither a builder nor a reader.
    EXPECT_FALSE(feedBack.createXmlRequest(Dict::make(), 10004));
    EXPECT_EQ(feedBack.parseXml("[\"1\"]", 10004, Dict::make()), -1);
}

// Headers are added in a fixed order and the adding stops at the first value that is missing, so
// one gap also removes everything after it, Content-Type included.
TEST_F(FeedBackTest, SaveRequestHeadersEndAtTheFirstMissingValue) {
    auto full = Dict::make({{"RequestFeedBackToken", "t"}, {"RequestFeedBackTolvanID", "im"},
                            {"RequestFeedBackProductVersion", "1.0"}, {"RequestFeedBackActionType", "2"},
                            {"RequestFeedBackTitle", "hi"}, {"RequestFeedBackContent", "a]]>b"}});
    auto param = feedBack.createXmlRequest(full, 10001);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->strUrl(), "http://support.velora.example/support/saveclientfeedback");
    EXPECT_EQ(param->strMethod(), "POST");
    EXPECT_EQ(Value(param->dictHead()).description(),
              "{\n    ssic = t;\n    tolvanId = im;\n    productVesion = 1.0;\n    actionType = 2;\n"
              "    \"Content-Type\" = \"text/xml\";\n}");
    // CDATA cannot contain its own end marker, so "a]]>b" is split into two sections, "a]]" and
    // ">b". An XML parser joins them back into the original text.
    EXPECT_EQ(param->strBody(), "<feedback><title><![CDATA[hi]]></title>"
                                "<content><![CDATA[a]]]]><![CDATA[>b]]></content></feedback>");

    // Without the version only ssic and tolvanId remain, although the action type is still in the
    // dictionary. Removing the token, which comes first, then leaves no headers at all. The
    // removals add up because the same dictionary is reused.
    full->remove("RequestFeedBackProductVersion");
    EXPECT_EQ(feedBack.createXmlRequest(full, 10001)->dictHead()->keys(), (std::vector<std::string>{"ssic", "tolvanId"}));
    full->remove("RequestFeedBackToken");
    EXPECT_TRUE(feedBack.createXmlRequest(full, 10001)->dictHead()->empty());
    EXPECT_EQ(feedBack.createXmlRequest(Dict::make(), 10001)->strBody(),
              "<feedback><title><![CDATA[]]></title><content><![CDATA[]]></content></feedback>");
}

// Encoding each value before joining keeps the query intact: the "&" and "=" inside the content
// become %26 and %3D and cannot start a new parameter. Values that are missing appear as the
// literal text (null), not as an empty string.
TEST_F(FeedBackTest, QueryValuesAreEncodedOneByOneAndTheTokenTravelsInAHeader) {
    auto param = feedBack.createXmlRequest(
        Dict::make({{"RequestFeedBackProduct", "velora"}, {"RequestFeedBackClientVersion", "VELORAVERSION 1.0"},
                    {"RequestFeedBackOS", "iOS 6.1"}, {"RequestFeedBackTitle", "标题"},
                    {"RequestFeedBackContent", "a&b=c?d/e%f+g"}, {"RequestFeedBackToken", "secret-token"}}),
        10002);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->strUrl(),
              "http://fb.test:8080/marketPlat/feedback.action?Product=velora&clientType=(null)"
              "&clientVersion=VELORAVERSION%201.0&Device=(null)&Os=iOS%206.1&Browser=(null)"
              "&Title=%E6%A0%87%E9%A2%98&Content=a%26b%3Dc%3Fd%2Fe%25f%2Bg");
    // The token must show up here and nowhere in the URL checked above.
    EXPECT_EQ(param->dictHead()->get("ssic").string(), "secret-token");
    EXPECT_EQ(param->dictHead()->size(), 6u);
    EXPECT_FALSE(param->strBody());
    // Without a token the header is left out entirely; no (null) is written in its place.
    EXPECT_FALSE(feedBack.createXmlRequest(Dict::make(), 10002)->dictHead()->contains("ssic"));
}

// The upload path is appended to the configured base. As with 10002 the token leaves the query for
// the ssic header, though here its dictionary key is plain "token", and the integer size is
// written as digits.
TEST_F(FeedBackTest, UploadSlotRequest) {
    auto param = feedBack.createXmlRequest(
        Dict::make({{"product", "velora"}, {"tokenType", "tolvan"}, {"token", "aas"}, {"fileName", "crash 1.log"},
                    {"fileSize", 120}, {"uploadType", "pc"}}),
        10003);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->strUrl(), "http://up.test:8081/marketPlat/outerFeedbackFileUpload.action?product=velora"
                               "&tokenType=tolvan&fileName=crash%201.log&fileSize=120&uploadType=pc");
    EXPECT_EQ(param->dictHead()->get("ssic").string(), "aas");
}

struct ReplyCase {
    int type;
    std::string reply;
    int status;
    std::string output;
};

TEST_F(FeedBackTest, Replies) {
    // For 10001 the string "1" means success and maps to status 0, while other codes collapse to
    // -1 and stay readable only in the dictionary. Code 2110 replaces the server's text with a
    // fixed message. An array that is empty or holds a number fails, yet a JSON object gives 0 and
    // no fields. For 10002 and 10003 the numeric code is the status itself, so 401 stays 401, and
    // the fields inside result are lifted to the top level when present.
    const ReplyCase cases[] = {
        {10001, R"(["1","ok"])", 0, "{\n    RespondFeedBackCode = 1;\n    RespondFeedBackDescription = ok;\n}"},
        {10001, R"(["2110","x"])", -1,
         "{\n    RespondFeedBackCode = 2110;\n    RespondFeedBackDescription = 产品建议内容至少要10个字;\n}"},
        {10001, R"(["401"])", -1, "{\n    RespondFeedBackCode = 401;\n}"},
        {10001, R"({"code":"1"})", 0, "{\n}"},
        {10001, "[]", -1, "{\n}"},
        {10001, "[1]", -1, "{\n}"},
        {10001, "", -1, "{\n}"},
        {10002, "<response><code>0</code><msg>success</msg></response>", 0,
         "{\n    RespondFeedBackCode = 0;\n    RespondFeedBackDescription = success;\n}"},
        {10002, "<response><code>401</code><msg>invalid token</msg></response>", 401,
         "{\n    RespondFeedBackCode = 401;\n    RespondFeedBackDescription = \"invalid token\";\n}"},
        {10002, "<response><msg>?</msg></response>", -1, "{\n    RespondFeedBackDescription = \"?\";\n}"},
        {10002, "<response><code>ok</code></response>", -1, "{\n    RespondFeedBackCode = ok;\n}"},
        {10002, "<response>", -1, "{\n}"},
        {10003,
         "<response><code>0</code><msg>m</msg><result><url>http://u/1</url><fileId>f</fileId><taskId>t</taskId>"
         "</result></response>",
         0, "{\n    code = 0;\n    msg = m;\n    url = \"http://u/1\";\n    fileId = f;\n    taskId = t;\n}"},
        {10003, "<response><code>0</code><msg>m</msg></response>", 0, "{\n    code = 0;\n    msg = m;\n}"},
        {10003, "<response><code>7</code><result><url>u</url></result></response>", 7,
         "{\n    code = 7;\n    url = u;\n}"},
    };
    for (const auto& c : cases) {
        // Each reply needs an empty dictionary, because fields left from an earlier row would show
        // up in the description.
        auto output = Dict::make();
        EXPECT_EQ(feedBack.parseXml(c.reply, c.type, output), c.status) << c.reply;
        EXPECT_EQ(Value(output).description(), c.output) << c.reply;
    }
}

}  // namespace
