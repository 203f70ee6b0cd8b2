/*
 * Checks both ways feedback enters the desk, as a titled text and as a form, and the slot that
 * takes a log file. Both ways end in the one list that feedbacks() returns, so the tests count it
 * after mixing accepted and refused calls. The fixture registers "feedback-token" before each test
 * body runs, and other tokens are refused.
 */
#include <gtest/gtest.h>

#include "testserver/FeedbackDesk.h"

using namespace velora::testserver;

class FeedbackDeskTest : public ::testing::Test {
protected:
    FeedbackDesk desk;
    void SetUp() override { desk.acceptToken("feedback-token"); }
};

TEST_F(FeedbackDeskTest, SavesFeedbackOfTenCharactersOrMoreWithAKnownToken) {
    struct Case {
        std::string token;
        std::string content;
        std::string reply;
    };
    // The accepted text has exactly ten characters and the refused one has three, so the first
    // case sits on the limit.
    for (const Case& c : std::vector<Case>{
             {"feedback-token", "这个应用非常好用谢谢", "[\"1\",\"ok\"]"},
             {"feedback-token", "太短了", "[\"2110\",\"content too short\"]"},
             {"stolen", "这个应用非常好用谢谢", "[\"401\",\"invalid token\"]"},
         }) {
        EXPECT_EQ(desk.saveClientFeedback(c.token, "title", c.content), c.reply) << c.content;
    }
    ASSERT_EQ(desk.feedbacks().size(), 1u);
    EXPECT_EQ(desk.feedbacks()[0].at("content"), "这个应用非常好用谢谢");
}

TEST_F(FeedbackDeskTest, KeepsASubmittedFormAndRefusesOneWithoutContentOrToken) {
    const FeedbackDesk::Fields form{{"Product", "velora"}, {"Content", "a & b"}};

    EXPECT_EQ(desk.submitForm(form, "feedback-token"), "<response><code>0</code><msg>success</msg></response>");
    // A form has no ten-character rule, as "a & b" was just accepted, but it needs a Content
    // field.
    EXPECT_NE(desk.submitForm({{"Product", "velora"}}, "feedback-token").find("<code>400</code>"), std::string::npos);
    EXPECT_NE(desk.submitForm(form, "").find("<code>401</code>"), std::string::npos);

    ASSERT_EQ(desk.feedbacks().size(), 1u);
    EXPECT_EQ(desk.feedbacks()[0], form);
}

TEST_F(FeedbackDeskTest, OpensAnUploadSlotThatTakesOneFile) {
    const std::string reply = desk.uploadSlot({{"fileName", "crash.log"}}, "feedback-token", "http://h/up/");

    // The id is the file name without its dot plus a counter, and the upload address is the given
    // prefix followed by that id.
    EXPECT_EQ(reply,
              "<response><code>0</code><msg>success</msg><result><url>http://h/up/crashlog-1</url>"
              "<fileId>crashlog-1</fileId><taskId>task-1</taskId></result></response>");
    EXPECT_TRUE(desk.receiveFile("crashlog-1", "log lines"));
    EXPECT_FALSE(desk.receiveFile("crashlog-2", "log lines"));
    EXPECT_EQ(desk.uploadedFile("crashlog-1"), "log lines");
    EXPECT_NE(desk.uploadSlot({{"fileName", "x"}}, "other", "http://h/up/").find("<code>401</code>"),
              std::string::npos);
}
