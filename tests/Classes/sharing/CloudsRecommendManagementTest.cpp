/*
 * Checks when the shared coordinator asks the user to recommend the app, and where the buttons of
 * that prompt lead. The state under test is a small record in the user defaults, a YES/NO flag and
 * a time, which cloudsRecommendEvent reads or rewrites. The fixture pins the clock and builds a
 * window with a navigation stack; a test then seeds the record, calls the coordinator, presses a
 * button and looks at the record, the screens and the alerts.
 */
#include "Classes/sharing/CloudsRecommendManagement.h"

#include <gtest/gtest.h>

#include "Classes/sharing/MicroBoRecommendViewController.h"
#include "Classes/sharing/RecommendRecord.h"
#include "Classes/sharing/RecommendTexts.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/ShareScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using C = CloudsRecommendManagement;

class CloudsRecommendManagementTest : public testsupport::ShareScreenFixture {
protected:
    // The coordinator is one shared object that outlives a test, so SetUp has to hand it the new
    // root controller before it is used.
    C& coordinator = C::shareCloudsRecommendManagement();
    std::shared_ptr<UIViewController> home = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>(home);

    void SetUp() override {
        ShareScreenFixture::SetUp();
        driver.keyWindow()->setRootViewController(navigation);
        coordinator.setRootViewController(home);
        driver.settle();
        // A Wednesday noon, well clear of month ends.
        const auto noon = DateFormatter(RecommendRecord::kTimeFormat).dateFromString("2024-03-20 12:00:00");
        // Advancing by the gap between the wanted time and the current one lands the clock on
        // 2024-03-20 12:00:00, the literal that the tests below expect in rewritten records.
        driver.clock().advanceSeconds(noon->secondsSince1970 - driver.clock().wallNow().secondsSince1970);
    }
    void TearDown() override {
        // These two switches belong to the class, not to an instance, so the values set by the
        // mail test would otherwise carry over into later tests.
        MFMailComposeViewController::setClassAvailable(true);
        MFMailComposeViewController::setCanSendMail(true);
        ShareScreenFixture::TearDown();
    }

    // Writes the record directly, past the coordinator, so a test can choose how long ago the
    // interval began.
    static void store(const std::string& isRecommend, const std::string& time) {
        UserDefaults::standardUserDefaults().setObject(
            Dict::make({{RecommendRecord::kIsRecommendKey, isRecommend}, {RecommendRecord::kTimeKey, time}}),
            RecommendRecord::key());
    }
    static DictRef record() { return UserDefaults::standardUserDefaults().dictionaryForKey(RecommendRecord::key()); }
    // Recognises the prompt by its second button, because other alerts may be visible too. Null
    // means the prompt is not showing, which the interval test reads as "did not prompt".
    static std::shared_ptr<UIAlertView> choice() {
        for (const auto& alert : UIAlertView::visibleAlerts()) {
            if (alert->buttonTitleAtIndex(1) == std::optional<std::string>(C::kMicroblogTitle)) return alert;
        }
        return nullptr;
    }
    // Index 0 is cancel, 1 the microblog and 2 mail. A failed assertion here leaves this helper,
    // not the test that called it.
    void pressChoice(int index) {
        const auto alert = choice();
        ASSERT_TRUE(alert);
        alert->tapButtonAtIndex(index);
        driver.settle();
    }
};

// With no record, a check (true) writes YES and the current time and shows nothing. Passing false
// overwrites an existing record; the seeded one differs in both fields, so both rewrites can be
// seen.
TEST_F(CloudsRecommendManagementTest, TheFirstCheckStartsTheIntervalAndARestartRewritesIt) {
    coordinator.cloudsRecommendEvent(true);
    driver.settle();
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->get(RecommendRecord::kIsRecommendKey).stringValue(), "YES");
    EXPECT_EQ(record()->get(RecommendRecord::kTimeKey).stringValue(), "2024-03-20 12:00:00");
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    store("NO", "2020-01-01 00:00:00");
    coordinator.cloudsRecommendEvent(false);
    EXPECT_EQ(record()->get(RecommendRecord::kIsRecommendKey).stringValue(), "YES");
    EXPECT_EQ(record()->get(RecommendRecord::kTimeKey).stringValue(), "2024-03-20 12:00:00");
}

// The gap is split into months and days, and the days part alone is compared with 14. February 15
// is 34 days back, yet it counts as 1 month 5 days, and 5 does not prompt; January 5 gives 2
// months 15 days, and 15 does.
TEST_F(CloudsRecommendManagementTest, PromptsOnlyWhenTheDaysPartPassesFourteen) {
    struct Case {
        const char* stored;
        bool prompts;
    };
    const Case cases[] = {
        {"2024-03-05 12:00:00", true},   // 15 days
        {"2024-03-06 12:00:00", false},  // 14 days
        {"2024-02-15 12:00:00", false},  // 1 month 5 days
        {"2024-01-05 12:00:00", true},   // 2 months 15 days
        {"not a time", false},
    };
    for (const Case& c : cases) {
        store("NO", c.stored);
        coordinator.cloudsRecommendEvent(true);
        driver.settle();
        EXPECT_EQ(choice() != nullptr, c.prompts) << c.stored;
        // The popup flag is examined just for the rows that prompt; for the others the condition
        // holds whatever the flag says.
        EXPECT_TRUE(coordinator.isPopupWay() || !c.prompts);
        testsupport::dismissVisibleAlerts();
    }
    // This reads what the last row left behind, so the unreadable time has to stay at the end of
    // the table.
    EXPECT_EQ(record()->get(RecommendRecord::kTimeKey).stringValue(), "2024-03-20 12:00:00")
        << "an unreadable time starts the interval again";
}

// True presents the compose screen in a form sheet with its own tinted bar and a close button;
// false pushes it onto the stack that holds home, where no close button is needed.
TEST_F(CloudsRecommendManagementTest, TheMicroblogChoiceOpensTheComposeScreenTintedOrPushed) {
    coordinator.cloudsRecommendSheet(true);
    pressChoice(1);
    const auto sheet = std::dynamic_pointer_cast<UINavigationController>(home->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::FormSheet);
    EXPECT_EQ(sheet->modalTransitionStyle(), UIModalTransitionStyle::CoverVertical);
    EXPECT_EQ(sheet->navigationBar()->tintColor(), UIColor::colorWithRed(0, 0.6, 0.9, 1.0));
    const auto popup = std::dynamic_pointer_cast<MicroBoRecommendViewController>(sheet->topViewController());
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isOutShare());
    EXPECT_TRUE(popup->isCloseButton());
    driver.tapBarItem(*popup->navigationItem().leftBarButtonItem());
    EXPECT_FALSE(home->presentedViewController());

    coordinator.cloudsRecommendSheet(false);
    pressChoice(1);
    const auto pushed = std::dynamic_pointer_cast<MicroBoRecommendViewController>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_FALSE(pushed->isCloseButton());
    EXPECT_FALSE(home->presentedViewController());
}

// March 1 is 19 days before the pinned date, enough to bring up the prompt that is then cancelled.
TEST_F(CloudsRecommendManagementTest, CancelRestartsTheInterval) {
    store("NO", "2024-03-01 12:00:00");
    coordinator.cloudsRecommendEvent(true);
    driver.settle();
    pressChoice(0);
    EXPECT_EQ(record()->get(RecommendRecord::kIsRecommendKey).stringValue(), "YES");
    EXPECT_EQ(record()->get(RecommendRecord::kTimeKey).stringValue(), "2024-03-20 12:00:00");
}

TEST_F(CloudsRecommendManagementTest, MailIsComposedSentOrCancelledOrFallsBackToTheMailApplication) {
    // Starting from YES tells the two outcomes apart: cancelling the mail leaves YES, sending it
    // turns the flag to NO.
    store("YES", "2024-03-01 12:00:00");
    coordinator.cloudsRecommendSheet(false);
    pressChoice(2);
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(home->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->message().subject, C::kMailSubject);
    composer->finishWithResult(MFMailComposeResult::Cancelled);
    driver.settle();
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_EQ(record()->get(RecommendRecord::kIsRecommendKey).stringValue(), "YES") << "cancelling keeps the record";

    coordinator.cloudsRecommendSheet(false);
    pressChoice(2);
    composer = std::dynamic_pointer_cast<MFMailComposeViewController>(home->presentedViewController());
    ASSERT_TRUE(composer);
    composer->finishWithResult(MFMailComposeResult::Sent);
    driver.settle();
    EXPECT_EQ(record()->get(RecommendRecord::kIsRecommendKey).stringValue(), "NO");

    // The class exists but cannot send, so an error alert comes first, and its button hands a
    // mailto address to the opener.
    MFMailComposeViewController::setCanSendMail(false);
    coordinator.cloudsRecommendSheet(false);
    pressChoice(2);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{C::kMailErrorText});
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->tag(), C::kMailErrorTag);
    pressAlert(C::kMailErrorText, "确定");
    ASSERT_EQ(opener->openedURLs().size(), 1u);
    const std::string opened = opener->openedURLs().back().absoluteString();
    // The raw address must carry the subject percent-escaped as UTF-8 bytes, while the unescaped
    // one must equal the plain prefix and text.
    EXPECT_TRUE(opened.starts_with("mailto:?cc=&subject=Velora%E6%8E%A8%E8%8D%90")) << opened;
    EXPECT_EQ(PercentEscapes::unescape(opened), std::string(C::kMailAppPrefix) + RecommendTexts::mailText());

    MFMailComposeViewController::setClassAvailable(false);
    coordinator.cloudsRecommendSheet(false);
    pressChoice(2);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{C::kNoComposerText});
}

}  // namespace
}  // namespace velora::app
