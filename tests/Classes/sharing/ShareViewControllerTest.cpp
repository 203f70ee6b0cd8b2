/*
 * Drives the screen that shares a picture with a text to Sina and Tencent. Two things decide what
 * publishing does: the switches the user sees, and the session's flags for whether a service is
 * bound and whether it is to be shared to. A test binds a service through its switch, writes a
 * text, publishes, and then compares alerts, switches, session flags and the timelines of the test
 * services. Failures differ in what they undo, so the tests check the switch and the binding
 * separately.
 */
#include "Classes/sharing/ShareViewController.h"

#include <gtest/gtest.h>

#include "Classes/sharing/microblog/MbShareKit.h"
#include "Classes/sharing/microblog/MbTokenStore.h"
#include "Classes/sharing/ShareTextLimit.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "Classes/sharing/sina/SinaMicroblogAuthorizeView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UIPasteboard.h"
#include "support/app/ShareScreenFixture.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using S = ShareViewController;

// Presents the screen modally inside a navigation controller, as its back button dismisses it from
// the presenter, and gives it a real PNG file to post.
class ShareViewControllerTest : public testsupport::ShareScreenFixture {
protected:
    std::shared_ptr<S> screen = std::make_shared<S>();
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::string collage;

    void SetUp() override {
        ShareScreenFixture::SetUp();
        collage = (folder.path() / "collage.png").string();
        testsupport::TestPictures::writeFile(collage,
                                             *PngCodec::encode(testsupport::TestPictures::photoLike(64, 48)));
        // The path is set before the screen is presented, so the picture is known when it first
        // appears.
        screen->setImagePath(collage);
        driver.keyWindow()->setRootViewController(presenter);
        presenter->presentModalViewController(std::make_shared<UINavigationController>(screen), false);
        driver.settle();
    }

    // The tag must belong to one of the three switches, because the lookup result is dereferenced
    // without a check.
    UISwitch& toggle(int tag) { return *screen->switchWithTag(tag); }
    void publish() { driver.tapBarItem(*screen->navigationItem().rightBarButtonItem()); }
    // Replies arrive asynchronously, so this pumps until the exact message is among the visible
    // alerts; false means that it did not come.
    bool waitForAlert(const std::string& message) {
        return pumpUntil([&] {
            const auto messages = alertMessages();
            return std::find(messages.begin(), messages.end(), message) != messages.end();
        });
    }
    // Binds Sina through the stored sign-in: turning the switch on signs in at once.
    void bindSina() {
        storeSinaSignIn();
        // Clearing the token first makes sure that what the Sina object holds afterwards comes
        // from the stored sign-in.
        screen->sinaMicroblog()->setAccessToken(std::nullopt);
        SinaAuthorizationStore::restore(*screen->sinaMicroblog());
        driver.toggleSwitch(toggle(S::kSinaTag));
        ASSERT_TRUE(waitForAlert(S::kSinaSignedInText));
        testsupport::dismissVisibleAlerts();
    }
    // Tencent has no stored shortcut here: the tap starts the kit's sign-in, which is then
    // approved, and the switch is usable after the success alert.
    void bindTencent() {
        driver.toggleSwitch(toggle(S::kTencentTag));
        ASSERT_TRUE(answerTencentSignIn());
        ASSERT_TRUE(waitForAlert(S::kTencentSignedInText));
        testsupport::dismissVisibleAlerts();
    }
    // Sets the text without typing, so the rules applied during editing do not run. Black replaces
    // the gray that marks the placeholder.
    void write(const std::string& text) {
        screen->messText()->setText(text);
        screen->messText()->setTextColor(UIColor::blackColor());
    }
};

TEST_F(ShareViewControllerTest, ShowsTheTextAreaAndThreeSwitchesWhereTheLayoutHasThem) {
    EXPECT_EQ(screen->title(), S::kTitle);
    EXPECT_EQ(screen->messText()->text(), S::kPlaceholder);
    // The counter leaves the placeholder out and shows 0, although publishing counts its 4 units.
    EXPECT_EQ(screen->countlabel()->text(), "0/140");
    const std::pair<int, CGFloat> switches[] = {
        {S::kOwnMicroblogTag, 232}, {S::kSinaTag, 273}, {S::kTencentTag, 310}};
    for (const auto& [tag, y] : switches) {
        EXPECT_EQ(toggle(tag).tag(), tag);
        EXPECT_EQ(toggle(tag).frame().origin, (CGPoint{660, y}));
        EXPECT_FALSE(toggle(tag).isOn());
    }
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), S::kPublishTitle);
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem()->title(), S::kBackTitle);
    EXPECT_EQ(driver.layoutFindings(), "");

    driver.tapBarItem(*screen->navigationItem().leftBarButtonItem());
    EXPECT_FALSE(presenter->presentedViewController());
}

// Walks one field through a chain of edits in which each step depends on the text left by the one
// before, so the order matters.
TEST_F(ShareViewControllerTest, TheTextIsKeptAcrossEditsAndCutAt140) {
    driver.typeInto(*screen->messText(), "你好");
    EXPECT_EQ(screen->messText()->text(), "你好") << "the placeholder goes";
    EXPECT_EQ(screen->countlabel()->text(), "2/140");
    screen->messText()->resignFirstResponder();
    driver.typeInto(*screen->messText(), "呀");
    EXPECT_EQ(screen->messText()->text(), "你好呀") << "re-entering keeps the last typed character";

    // Emptying the field from code is not a typed change: the placeholder returns, but the
    // remembered text stays "你好呀" and comes back when editing begins again.
    screen->messText()->setText("");
    screen->messText()->resignFirstResponder();
    EXPECT_EQ(screen->messText()->text(), S::kPlaceholder);
    EXPECT_EQ(screen->messText()->textColor(), UIColor::grayColor());

    driver.typeInto(*screen->messText(), "");
    EXPECT_EQ(screen->messText()->text(), "你好呀") << "the text remembered after the last change";
    // With the caret at 0, pasting 200 units before the 3 present gives 203, and the cut to 140
    // leaves nothing but the pasted "x".
    screen->messText()->setSelectedRange({0, 0});
    UIPasteboard::generalPasteboard().setString(std::string(200, 'x'));
    screen->messText()->paste();
    EXPECT_EQ(screen->messText()->text(), std::string(140, 'x')) << "a paste at 0 is taken, then cut";
    driver.typeText("y");
    EXPECT_EQ(screen->messText()->text(), std::string(140, 'x')) << "no change may start at 140";
}

TEST_F(ShareViewControllerTest, PublishingRefusesShortLongAndUnboundPosts) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The rows follow the checks: too short, too long, then no target. The 141 units are set
    // directly because typing would have cut them to 140, and ten units are enough to get as far
    // as the target check.
    const Case cases[] = {
        {S::kPlaceholder, S::kTooShortText},  // the placeholder counts as 4 units
        {std::string(141, 'a'), S::kTooLongText},
        {std::string(10, 'a'), S::kNoTargetText},
    };
    for (const Case& c : cases) {
        screen->messText()->setText(c.text);
        publish();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message}) << c.text;
        testsupport::dismissVisibleAlerts();
    }
    // The screen's own microblog cannot be posted to: switching it on shows a message and turns it
    // straight off.
    toggle(S::kOwnMicroblogTag).setOn(true);
    screen->switchChange(toggle(S::kOwnMicroblogTag));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{S::kNotSupportedText});
    EXPECT_FALSE(toggle(S::kOwnMicroblogTag).isOn());
}

// A repeated text ends the binding but leaves the switch on, unlike the other Sina failures below,
// which turn it off.
TEST_F(ShareViewControllerTest, SinaPostsThePictureAndARepeatUnbindsWithoutTurningTheSwitchOff) {
    bindSina();
    EXPECT_TRUE(session.sinaConect());
    EXPECT_TRUE(session.sinaShare());
    EXPECT_TRUE(toggle(S::kSinaTag).isOn());
    const DictRef kept = SinaAuthorizationStore::stored();
    ASSERT_TRUE(kept) << "the sign-in is a keychain item";
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey(SinaAuthorizationStore::itemName()));

    // Both limits are inclusive, so the shortest and the longest permitted texts are posted. Their
    // lengths differ, so the second is not taken for a repeat.
    for (const std::size_t units : {ShareTextLimit::kMinimum, ShareTextLimit::kMaximum}) {
        write(std::string(units, 'k'));
        publish();
        ASSERT_TRUE(waitForAlert(S::kSharedText)) << units;
        testsupport::dismissVisibleAlerts();
    }
    ASSERT_EQ(sina.timeline().size(), 2u);
    EXPECT_TRUE(sina.timeline().statuses()[0].picture);

    // The longest text is still in the field, so this sends the same post again.
    publish();
    ASSERT_TRUE(waitForAlert(S::kSinaRepeatedText));
    EXPECT_FALSE(session.sinaConect());
    EXPECT_TRUE(toggle(S::kSinaTag).isOn()) << "the switch stays";
}

// The panel asks for the redirect the application has registered, so the
// service's page shows and its approval signs in.
TEST_F(ShareViewControllerTest, AnUnboundSinaSignsInThroughThePanelThenPosts) {
    driver.toggleSwitch(toggle(S::kSinaTag));
    EXPECT_FALSE(toggle(S::kSinaTag).isOn()) << "off until signed in";
    ASSERT_TRUE(answerSinaSignIn());
    ASSERT_TRUE(waitForAlert(S::kSinaSignedInText));
    testsupport::dismissVisibleAlerts();
    EXPECT_TRUE(toggle(S::kSinaTag).isOn());
    EXPECT_TRUE(session.sinaShare());
    // Approval through the panel also stores the sign-in, so it can be restored later as bindSina
    // does.
    EXPECT_TRUE(SinaAuthorizationStore::stored());

    write("登录之后发出的这条拼图文字");
    publish();
    ASSERT_TRUE(waitForAlert(S::kSharedText));
    ASSERT_EQ(sina.timeline().size(), 1u);
    EXPECT_TRUE(sina.timeline().statuses()[0].picture);
}

// Without a desktop to open the page, the user reads its address; publishing
// meanwhile says no target is on, as the switch shows.
TEST_F(ShareViewControllerTest, AnUnboundTencentSwitchStaysOffShowingThePageUntilSignedIn) {
    driver.toggleSwitch(toggle(S::kTencentTag));
    EXPECT_FALSE(toggle(S::kTencentTag).isOn());
    ASSERT_TRUE(pumpUntil([&] { return !opener->openedURLs().empty(); }));
    // The alert joins the notice and the full address, so the expected text is built from the
    // address the opener was given.
    ASSERT_TRUE(waitForAlert(MbShareKit::kOpenPageNotice + opener->openedURLs().back().absoluteString()));
    write("还没有登录腾讯微博的文字");
    publish();
    ASSERT_TRUE(waitForAlert(S::kNoTargetText));
    EXPECT_FALSE(toggle(S::kTencentTag).isOn());
    testsupport::dismissVisibleAlerts();

    // The refused publish has not ended the pending sign-in, and the text written earlier is still
    // there for the publish that follows.
    ASSERT_TRUE(answerTencentSignIn());
    ASSERT_TRUE(waitForAlert(S::kTencentSignedInText));
    EXPECT_TRUE(toggle(S::kTencentTag).isOn());
    EXPECT_TRUE(session.qqShare());
    testsupport::dismissVisibleAlerts();
    publish();
    ASSERT_TRUE(waitForAlert(S::kSharedText));
    EXPECT_EQ(tencentPosts(), 1u);
}

TEST_F(ShareViewControllerTest, AnExpiredSinaTokenIsDroppedAndTheSwitchTurnsOff) {
    bindSina();
    // The tokens expire on the service's side, so the screen still believes it is bound and learns
    // otherwise from the reply to its post. It then drops the stored sign-in as well as the
    // switch.
    sina.expireAllTokens();
    write("令牌已经过期的这条拼图文字");
    publish();
    ASSERT_TRUE(pumpUntil([&] { return !toggle(S::kSinaTag).isOn(); }));
    EXPECT_FALSE(SinaAuthorizationStore::stored()) << "the kept sign-in goes";
    EXPECT_EQ(sina.timeline().size(), 0u);
}

TEST_F(ShareViewControllerTest, BothServicesBoundGiveOneSuccessMessage) {
    bindSina();
    bindTencent();
    EXPECT_TRUE(session.qqConect()) << "the kit binds Tencent";
    write("两边都要分享的拼图文字");
    publish();
    // Both posts have to arrive before the alerts are compared, and settling leaves room for a
    // second message that must not come.
    ASSERT_TRUE(pumpUntil([&] { return tencentPosts() == 1 && sina.timeline().size() == 1; }));
    driver.settle();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{S::kSharedText});
    EXPECT_TRUE(tencent.timeline().statuses()[0].picture);

    // Turned off and on again while bound: no new sign-in.
    const std::size_t opened = opener->openedURLs().size();
    driver.toggleSwitch(toggle(S::kTencentTag));
    driver.toggleSwitch(toggle(S::kTencentTag));
    EXPECT_EQ(opener->openedURLs().size(), opened);
    EXPECT_TRUE(session.qqShare());
}

TEST_F(ShareViewControllerTest, ATencentDenyTurnsTheShownSwitchOffAndARefusedPostUnbinds) {
    driver.toggleSwitch(toggle(S::kTencentTag));
    ASSERT_TRUE(answerTencentSignIn("deny"));
    ASSERT_TRUE(pumpUntil([&] { return !toggle(S::kTencentTag).isOn(); }));

    // Bound as far as the session knows, but the kit holds no token.
    session.setQqConect(true);
    session.setQqShare(true);
    write("腾讯会拒绝的这条拼图文字");
    publish();
    ASSERT_TRUE(waitForAlert(S::kTencentPostFailedText));
    EXPECT_FALSE(session.qqConect());
    EXPECT_EQ(tencentPosts(), 0u);
}

// A plain text reply, a truncated one and an HTML server error must each end like a refused post:
// a failure message and a lost binding.
TEST_F(ShareViewControllerTest, RepliesThatAreNotSoundJsonTakeTheFailurePaths) {
    using Fault = testserver::MicroblogFaults::Fault;
    bindTencent();
    const Fault faults[] = {Fault::Text, Fault::CutReply, Fault::ServerErrorHtml};
    // The running number makes every text different, so no attempt can be answered as a repeat,
    // which would take another path.
    int attempt = 0;
    for (const Fault fault : faults) {
        tencent.faults().arm(fault);
        // The failure in the previous round cleared the binding, so it is set again by hand
        // instead of signing in anew.
        session.setQqConect(true);
        write("腾讯这次的回复坏掉了" + std::to_string(++attempt));
        publish();
        ASSERT_TRUE(waitForAlert(S::kTencentPostFailedText)) << static_cast<int>(fault);
        EXPECT_FALSE(session.qqConect());
        testsupport::dismissVisibleAlerts();
    }

    bindSina();
    // Taking Tencent out of the share leaves Sina as the one service that answers in the second
    // loop.
    session.setQqShare(false);
    for (const Fault fault : faults) {
        sina.faults().arm(fault);
        session.setSinaConect(true);
        write("新浪这次的回复坏掉了" + std::to_string(++attempt));
        publish();
        ASSERT_TRUE(waitForAlert(S::kSinaPostFailedText)) << static_cast<int>(fault);
        EXPECT_FALSE(session.sinaConect());
        EXPECT_FALSE(toggle(S::kSinaTag).isOn()) << "an unbound Sina switch goes off";
        testsupport::dismissVisibleAlerts();
        // A failed Sina post turns the switch off, so the switch and the share flag are put back
        // for the next round, without a tap that would start a sign-in.
        toggle(S::kSinaTag).setOn(true);
        session.setSinaShare(true);
    }
}

TEST_F(ShareViewControllerTest, OfflineNothingIsPostedAndClosingUnbindsBoth) {
    session.setOnline(std::string("0"));
    driver.toggleSwitch(toggle(S::kSinaTag));
    EXPECT_FALSE(toggle(S::kSinaTag).isOn());
    EXPECT_FALSE(session.sinaShare());

    // The flags are set by hand, since offline no sign-in can set them, to give closing something
    // to clear.
    session.setSinaConect(true);
    session.setQqConect(true);
    presenter->dismissModalViewControllerAnimated(false);
    // Dismissing is not enough while the fixture holds its own pointer; dropping it lets the
    // screen be destroyed before the flags are read.
    screen.reset();
    driver.settle();
    EXPECT_FALSE(session.sinaConect());
    EXPECT_FALSE(session.qqConect());
}

}  // namespace
}  // namespace velora::app
