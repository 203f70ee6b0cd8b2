/*
 * Opens the rebroadcast screen through the engine against a loopback service and checks its word
 * count, its pages, its note and what it posts. The open helper presents the screen and leaves a
 * trace of the engine's callbacks in a shared list, and the tests read that list together with the
 * requests the service recorded. The service's answer for the video has to be set before open,
 * because opening the screen starts the request for the video information. Time comes from the
 * driver's clock, so delays pass when a test moves it.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRepeatViewController.h"

#include <gtest/gtest.h>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/TencentComposeFixture.h"
#include "testserver/FormText.h"
#include "testserver/TencentAvatars.h"

namespace velora::app {
namespace {

using RepeatScreen = TMBRepeatViewController;
using testserver::FormText;
using testserver::TencentAvatars;

class TMBRepeatViewControllerTest : public testsupport::TencentComposeFixture {
protected:
    // Shared with the three callbacks, which capture their own copy of the pointer, and also
    // handed to the engine as the target of the operation.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    const std::string video = "http://v.example/video/1";

    // Null when no navigation controller was presented or its top screen is of another type, so
    // callers assert the result before using it.
    std::shared_ptr<RepeatScreen> open(const std::string& content, const std::string& picture) {
        engine->UICreatRebroadWithContent(
            content, picture, video, nullptr, calls, [calls = calls] { calls->push_back("start"); },
            [calls = calls](const Value& reply) { calls->push_back("success " + reply["ret"].stringValue()); },
            [calls = calls](const ErrorRef&) { calls->push_back("failure"); });
        // The presentation needs clock time to finish; without this step the screen could still be
        // on its way in when it is looked up.
        driver.clock().advanceSeconds(1);
        driver.settle();
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<RepeatScreen>(navigation->topViewController()) : nullptr;
    }

    // The note shows its delay after the video information came back (the
    // indicator stops), and before it has faded.
    bool noteShowsAfterTheReply(const RepeatScreen& screen, const std::string& text) {
        // The delay counts from the moment the indicator stops, so advancing the clock before that
        // would measure from the wrong point. The extra 0.1 seconds steps just past the delay.
        if (!pumpUntil([&] { return !screen.activity()->isAnimating(); })) return false;
        driver.advance(RepeatScreen::kNoteDelaySeconds + 0.1);
        return !screen.noteView()->isHidden() && screen.noteView()->label()->text() == text;
    }
};

TEST_F(TMBRepeatViewControllerTest, AtZeroWordsLeftTypingIsRefusedButDeleteAndPastesGoThrough) {
    tencent.answers().setVideoThumbnail(video, TencentAvatars::address(server, "thumb.png") + "/100");
    auto screen = open(repeated("云", 140), "");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->wordNum(), 0);
    EXPECT_EQ(driver.layoutFindings(), "");
    driver.tap(*screen->textView());
    driver.typeText("多");
    EXPECT_EQ(screen->textView()->text(), repeated("云", 140)) << "typing at 0 words left is refused";
    // One of the 140 characters goes, which leaves 140 - 139 = 1 word.
    driver.pressDelete();
    EXPECT_EQ(screen->wordNum(), 1);
    EXPECT_TRUE(screen->textViewShouldChangeTextInRange(*screen->textView(), {0, 1}, "")) << "deleting is allowed";
    // Setting the text from code does not stand for typing, so the change callback is called by
    // hand to bring the count up to date.
    screen->textView()->setText(repeated("云", 130));
    screen->textViewDidChange(*screen->textView());
    // With 130 characters there are 10 words left, and a paste of 20 is still accepted; the count
    // then goes below zero, to 140 - 150 = -10.
    EXPECT_TRUE(screen->textViewShouldChangeTextInRange(*screen->textView(), {130, 0}, repeated("云", 20)));
    screen->textView()->setText(repeated("云", 150));
    screen->textViewDidChange(*screen->textView());
    EXPECT_EQ(screen->wordNum(), -10);
    EXPECT_EQ(screen->viewWordNum()->wordsNum(), -10);

    ASSERT_TRUE(pumpUntil([&] { return !screen->playMark()->isHidden(); })) << "the thumbnail arrived";
    EXPECT_FALSE(screen->activity()->isAnimating());
    EXPECT_FALSE(screen->pageControl()) << "no picture: one page";

    driver.tap(*screen->sendButton());
    ASSERT_TRUE(pumpUntil([&] { return calls->size() == 2; }));
    EXPECT_EQ(*calls, (std::vector<std::string>{"start", "success 0"})) << "sent over the limit";
    const auto posts = requestsTo("t/add_multi");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(FormText::find(posts[0], "content"), repeated("云", 150));
    EXPECT_EQ(FormText::find(posts[0], "video_url"), video);
    EXPECT_EQ(FormText::find(posts[0], "appfrom"), TMBRebroadcastMsgViewController::kAppFrom);
}

TEST_F(TMBRepeatViewControllerTest, ThePictureGrowsThePagerAndAnEmptyTextSendsTheShareWord) {
    const std::string picture = TencentAvatars::address(server, "pic") + "/100";
    auto screen = open(repeated("a", 700), picture);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->textView()->text(), repeated("a", 340)) << "cut on load";
    // Two ASCII letters count as one word, so 700 letters are 350 words. The count is that of the
    // full text: the 340 letters kept would give 140 - 170 = -30.
    EXPECT_EQ(screen->wordNum(), 140 - 350);
    ASSERT_TRUE(pumpUntil([&] { return screen->pageControl() != nullptr; }));
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 2);
    // The video view starts one page width in, which makes it the second page, after the picture.
    EXPECT_EQ(screen->videoView()->frame().origin.x, RepeatScreen::kPageSize.width);
    ASSERT_TRUE(pumpUntil([&] { return !screen->activity()->isAnimating(); }));
    driver.clock().advanceSeconds(2);
    driver.settle();
    EXPECT_TRUE(screen->noteView()->isHidden()) << "an unknown video gives null data and no note";
    EXPECT_TRUE(screen->playMark()->isHidden());

    screen->textView()->setText("");
    driver.tap(*screen->sendButton());
    ASSERT_TRUE(pumpUntil([&] { return calls->size() == 2; }));
    const auto posts = requestsTo("t/add_multi");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(FormText::find(posts[0], "content"), RepeatScreen::kEmptyText);
    EXPECT_EQ(FormText::find(posts[0], "pic_url"), picture);
}

TEST_F(TMBRepeatViewControllerTest, AnEmptyThumbnailOrAFailedRequestShowsItsNote) {
    tencent.answers().setVideoThumbnail(video, "");
    auto screen = open("看", "file:///etc/passwd");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(noteShowsAfterTheReply(*screen, RepeatScreen::kNoThumbnailNote));
    EXPECT_FALSE(screen->pageControl()) << "only http and https pictures load";
    // Calls the failure handler directly, with no error object. The indicator has already stopped,
    // so the helper's wait ends at once and the delay runs from this call.
    screen->getViedoMiniPicFaile(nullptr);
    EXPECT_TRUE(noteShowsAfterTheReply(*screen, RepeatScreen::kTimedOutNote));
}

TEST_F(TMBRepeatViewControllerTest, AClosedScreenHangsUpOnTheVideoInformationItStillWaitsFor) {
    auto& held = tencent.heldReplies();
    held.hold();
    auto screen = open("看", "");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(pumpUntil([&] { return held.holding() == 1; }));
    // A weak reference lets the test see the screen go away while it still names it as the target
    // in the engine's query.
    const std::weak_ptr<RepeatScreen> closed = screen;
    EXPECT_TRUE(engine->hasRequestsUnderWayFor(closed));
    screen->cancelCompose();
    driver.advance(1);
    screen.reset();
    // Fails if the pending request or its callbacks keep the screen alive, since the test has just
    // dropped its own reference.
    ASSERT_TRUE(closed.expired());
    EXPECT_FALSE(engine->hasRequestsUnderWayFor(closed));
    // The held reply is let go after the screen is gone, and the run loop then settles to show
    // that a late answer finds nothing to call.
    held.release();
    EXPECT_TRUE(pumpUntil([&] { return held.holding() == 0; }));
    driver.settle();
}

}  // namespace
}  // namespace velora::app
