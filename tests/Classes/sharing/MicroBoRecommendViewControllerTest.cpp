/*
 * Drives the microblog compose screen in its two modes: recommending the app with an invitation
 * text, and sharing a link whose text is handed in. A test shows the screen, turns on Sina or
 * Tencent through a switch, which may need a sign-in first, and taps publish. Results are read
 * from the visible alerts, from the timelines of the test services and from the recommend record
 * in the user defaults. Posting is asynchronous, so the tests pump until an alert or a post
 * arrives before they check further.
 */
#include "Classes/sharing/MicroBoRecommendViewController.h"

#include <gtest/gtest.h>

#include "Classes/sharing/RecommendRecord.h"
#include "Classes/sharing/RecommendTexts.h"
#include "Classes/sharing/ShareTextLimit.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/ShareScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using M = MicroBoRecommendViewController;

// The screen is built here but not put into a window, so a test can prepare sign-ins before
// calling show().
class MicroBoRecommendViewControllerTest : public testsupport::ShareScreenFixture {
protected:
    std::shared_ptr<M> screen = std::make_shared<M>();

    // Shows the screen as the recommend prompt or a share link would.
    void show(bool shareMode, const std::string& text = {}) {
        // Mode, close button and text are set before the screen enters the window, so they are in
        // place when it first appears.
        screen->setIsOutShare(shareMode);
        screen->setIsCloseButton(shareMode);
        if (shareMode) screen->shareText(text);
        driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(screen));
        driver.settle();
    }
    void publish() { driver.tapBarItem(*screen->navigationItem().rightBarButtonItem()); }
    // Pumps until an alert with exactly this message is visible, whatever others are showing.
    // Callers assert the result, since false means that it did not appear.
    bool waitForAlert(const std::string& message) {
        return pumpUntil([&] {
            const auto messages = alertMessages();
            return std::find(messages.begin(), messages.end(), message) != messages.end();
        });
    }
    // Null when no record is stored, which the repeat test relies on.
    static DictRef record() { return UserDefaults::standardUserDefaults().dictionaryForKey(RecommendRecord::key()); }
};

TEST_F(MicroBoRecommendViewControllerTest, ShareModeShowsTheLinkTextUneditableUnderItsTitle) {
    const std::string link = "我已通过Velora分享图片给您 https://127.0.0.1/s/abc";
    std::string caller = link;
    show(true, caller);
    // The caller's string changes after the hand-over; the screen must go on showing the original
    // link.
    caller = "changed by the caller";
    EXPECT_EQ(screen->title(), M::kShareTitle);
    EXPECT_EQ(screen->messText()->text(), link) << "the text is copied";
    EXPECT_FALSE(screen->messText()->isEditable());
    EXPECT_EQ(screen->countlabel()->text(), ShareTextLimit::counterText(link));
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem()->title(), M::kCloseTitle);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), M::kPublishTitle);
    EXPECT_EQ(driver.layoutFindings(), "");
}

// In recommend mode the invitation acts as a default: starting to edit clears it, and leaving the
// field empty restores it.
TEST_F(MicroBoRecommendViewControllerTest, RecommendTextEmptiesOnEditingAndComesBackWhenLeftEmpty) {
    show(false);
    EXPECT_EQ(screen->title(), M::kRecommendTitle);
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem()) << "no close button was asked for";
    const std::string invitation = RecommendTexts::microblogText();
    EXPECT_EQ(screen->messText()->text(), invitation);
    // The invitation can be published untouched, so it has to satisfy the same length limits as
    // typed text.
    const std::size_t length = ShareTextLimit::length(invitation);
    EXPECT_GE(length, ShareTextLimit::kMinimum);
    EXPECT_LE(length, ShareTextLimit::kMaximum);

    // Typing an empty string just begins editing, which is enough to clear the invitation.
    driver.typeInto(*screen->messText(), "");
    EXPECT_EQ(screen->messText()->text(), "");
    // Of 150 typed units the last ten are dropped, and the counter shows the cut length.
    driver.typeText(std::string(150, 'a'));
    EXPECT_EQ(screen->messText()->text(), std::string(140, 'a')) << "cut to 140";
    EXPECT_EQ(screen->countlabel()->text(), "140/140");
    screen->messText()->setText("");
    screen->messText()->resignFirstResponder();
    EXPECT_EQ(screen->messText()->text(), invitation);
}

// The first text has nine units and fails on length although a target is on. The second has
// eleven, passes the length check and fails because no target is on.
TEST_F(MicroBoRecommendViewControllerTest, PublishingChecksLengthAndTargetsFirst) {
    struct Case {
        std::string text;
        bool sinaOn;
        const char* message;
    };
    const Case cases[] = {
        {"短短的九个字而已啊", true, M::kTooShortText},
        {"这是一段刚好十个字的话", false, M::kNoTargetText},
    };
    show(true, "placeholder");
    for (const Case& c : cases) {
        screen->messText()->setText(c.text);
        // Setting the switch directly, instead of tapping it, keeps the sign-in out of this test.
        screen->sinaSwitch()->setOn(c.sinaOn);
        publish();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message}) << c.text;
        testsupport::dismissVisibleAlerts();
    }
    EXPECT_EQ(sina.timeline().size(), 0u);
}

// A successful post of the unedited invitation writes NO and the current time to the record, which
// begins a new interval.
TEST_F(MicroBoRecommendViewControllerTest, TheUntouchedInvitationPostsToSinaAndRestartsTheInterval) {
    storeSinaSignIn();
    show(false);
    driver.toggleSwitch(*screen->sinaSwitch());
    EXPECT_TRUE(screen->sinaSwitch()->isOn()) << "a stored valid sign-in needs no panel";
    publish();
    ASSERT_TRUE(waitForAlert(M::kRecommendSucceededText));
    ASSERT_EQ(sina.timeline().size(), 1u);
    EXPECT_EQ(sina.timeline().statuses()[0].text, RecommendTexts::microblogText());
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->get(RecommendRecord::kIsRecommendKey).stringValue(), "NO");
    EXPECT_EQ(record()->get(RecommendRecord::kTimeKey).stringValue(), RecommendRecord::now());
}

// With no stored sign-in, the tap opens the panel and the switch stays off; it comes on once the
// sign-in is approved, and publishing then works without another tap.
TEST_F(MicroBoRecommendViewControllerTest, SinaSignsInThroughThePanelBeforeItsSwitchComesOn) {
    show(false);
    driver.toggleSwitch(*screen->sinaSwitch());
    EXPECT_FALSE(screen->sinaSwitch()->isOn());
    ASSERT_TRUE(answerSinaSignIn());
    ASSERT_TRUE(waitForAlert(M::kSinaSignedInText));
    testsupport::dismissVisibleAlerts();
    EXPECT_TRUE(screen->sinaSwitch()->isOn());
    publish();
    ASSERT_TRUE(waitForAlert(M::kRecommendSucceededText));
    EXPECT_EQ(sina.timeline().size(), 1u);
}

// The service refuses a second identical text with code 20019. The screen reports that as shared,
// but the timeline keeps one post.
TEST_F(MicroBoRecommendViewControllerTest, ARepeatedSinaPostCountsAsSharedButLeavesTheRecord) {
    storeSinaSignIn();
    show(true, "这是一条要分享两次的外链文字");
    driver.toggleSwitch(*screen->sinaSwitch());
    publish();
    ASSERT_TRUE(waitForAlert(M::kShareSucceededText));
    testsupport::dismissVisibleAlerts();
    // Removing the record written by the first post makes a write by the repeat visible.
    UserDefaults::standardUserDefaults().removeObjectForKey(RecommendRecord::key());

    publish();
    ASSERT_TRUE(waitForAlert(M::kShareSucceededText)) << "20019 reads as success";
    EXPECT_EQ(sina.timeline().size(), 1u);
    EXPECT_FALSE(record()) << "the repeat does not write the record";
}

TEST_F(MicroBoRecommendViewControllerTest, TencentSignInThroughTheKitThenBothPostsGiveOneMessage) {
    // The stored Sina sign-in lets its switch come on at once, so Tencent's is the sign-in that
    // has to be answered.
    storeSinaSignIn();
    show(true, "分享一个链接给大家看看吧");
    driver.toggleSwitch(*screen->tencentSwitch());
    EXPECT_FALSE(screen->tencentSwitch()->isOn()) << "off until signed in";
    ASSERT_TRUE(answerTencentSignIn());
    ASSERT_TRUE(waitForAlert(M::kTencentSignedInText));
    testsupport::dismissVisibleAlerts();
    EXPECT_TRUE(screen->tencentSwitch()->isOn());

    driver.toggleSwitch(*screen->sinaSwitch());
    publish();
    // Waiting for both posts rather than for the alert, and then settling, gives a second success
    // message time to show before the list is compared with exactly one.
    ASSERT_TRUE(pumpUntil([&] { return tencentPosts() == 1 && sina.timeline().size() == 1; }));
    driver.settle();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{M::kShareSucceededText});
    EXPECT_EQ(tencent.timeline().statuses()[0].text, "分享一个链接给大家看看吧");
}

TEST_F(MicroBoRecommendViewControllerTest, ARefusedTencentSignInOrPostTurnsTheSwitchOff) {
    show(true, "分享一个链接给大家看看吧");
    driver.toggleSwitch(*screen->tencentSwitch());
    ASSERT_TRUE(answerTencentSignIn("deny"));
    ASSERT_TRUE(waitForAlert(M::kTencentSignInFailedText));
    EXPECT_FALSE(screen->tencentSwitch()->isOn());
    testsupport::dismissVisibleAlerts();

    // Not signed in: the kit's post is refused by the service.
    screen->tencentSwitch()->setOn(true);
    publish();
    ASSERT_TRUE(waitForAlert(M::kTencentSignInFailedText));
    EXPECT_FALSE(screen->tencentSwitch()->isOn());
    EXPECT_EQ(tencentPosts(), 0u);
}

// The string "0" puts the session offline. The text is long enough and the switch is forced on, so
// the usual length and target messages do not apply, and publishing still ends without an alert or
// an opened page.
TEST_F(MicroBoRecommendViewControllerTest, OfflineTheSwitchesTurnOffAndPublishingDoesNothing) {
    show(true, "分享一个链接给大家看看吧");
    session.setOnline(std::string("0"));
    driver.toggleSwitch(*screen->sinaSwitch());
    EXPECT_FALSE(screen->sinaSwitch()->isOn());
    screen->sinaSwitch()->setOn(true);
    publish();
    driver.settle();
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_TRUE(opener->openedURLs().empty());
}

}  // namespace
}  // namespace velora::app
