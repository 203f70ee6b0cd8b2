// The feedback screen on the loopback feedback desk: the length rule as the
// user types and pastes, the ten-character minimum, what reaches the desk
// and how each end of the exchange leaves the screen.

#include "Classes/shell/settings/FeedBackViewController.h"

#include <gtest/gtest.h>

#include <string>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UIPasteboard.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/AccountServices.h"

using namespace velora;
using namespace velora::app;

namespace {

// The one token the desk is told to accept; the screen sends whichever token the configuration
// holds.
constexpr const char* kFeedbackToken = "feedback-token";

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Joins the screen, the shared configuration and the loopback desk. The tests type or paste as a
// user would, submit, and then look at three places: the alert shown, the overlay, and what the
// desk has saved.
class FeedBackViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    testserver::AccountServices* services = nullptr;
    std::shared_ptr<FeedBackViewController> screen =
        std::make_shared<FeedBackViewController>(FeedBackViewController::kNibName);

    void SetUp() override {
        TransferScreenFixture::SetUp();
        services = &loopback->accountServices();
        services->feedback().acceptToken(kFeedbackToken);
        Config& config = Config::getInstance();
        // The address and the token are put into the shared configuration before the screen is
        // shown, so the form goes to the loopback server.
        config.setStrFeedBackUrl(server.baseUrl() + testserver::AccountServices::kFeedbackFormPath);
        config.setStrFeedbackToken(std::string(kFeedbackToken));
        // Opened as if from the settings, in which case the screen adds no back item of its own.
        screen->setIsPushFromSetting(true);
        screenDriver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(screen));
        screenDriver.settle();
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        screenDriver.keyWindow()->setRootViewController(nullptr);
        // The configuration is a singleton, so the token is taken out again before other tests use
        // it.
        Config::getInstance().setStrFeedbackToken(std::nullopt);
        TransferScreenFixture::TearDown();
    }

    UITextView& text() { return *screen->textView(); }
    std::string counter() { return screen->stringcount()->text(); }
    void type(const std::string& typed) { screenDriver.typeInto(text(), typed); }
    void paste(const std::string& pasted) {
        UIPasteboard::generalPasteboard().setString(pasted);
        // Taps just when the field lacks the focus, because pasting goes to the field that has it.
        if (!text().isFirstResponder()) screenDriver.tap(text());
        screenDriver.paste();
    }
    // The newest alert's message, or nothing when no alert is up; the tests for refused
    // submissions rely on that difference.
    static std::optional<std::string> shownMessage() {
        const auto alerts = UIAlertView::visibleAlerts();
        if (alerts.empty()) return std::nullopt;
        return alerts.back()->message();
    }
    // Submits and waits for the overlay to go.
    void submitAndWait() {
        screenDriver.tap(*screen->submitButton());
        // The overlay's absence marks the end of the exchange. If none was put up, the condition
        // holds at once.
        ASSERT_TRUE(pumpUntil([&] { return !screen->progressHUD(); }));
    }
};

TEST_F(FeedBackViewControllerTest, StartsWithThePlaceholderWhichGivesWayToTypingAndComesBackGrey) {
    EXPECT_EQ(screen->title(), "反馈");
    EXPECT_EQ(text().text(), FeedBackViewController::kPlaceholder);
    EXPECT_EQ(counter(), "100");
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem(), nullptr) << "the settings' own back item stays";
    screenDriver.tap(text());
    EXPECT_EQ(text().text(), "");
    // Giving up the focus with nothing typed brings the placeholder back, in grey so that it does
    // not look like the user's own text.
    text().resignFirstResponder();
    EXPECT_EQ(text().text(), FeedBackViewController::kPlaceholder);
    EXPECT_EQ(text().textColor(), UIColor::grayColor());
}

TEST_F(FeedBackViewControllerTest, CountsUnitsAndCutsAChangeThatGoesPastTheLimit) {
    struct Case {
        const char* name;
        std::string before;
        std::string typed;
        std::string after;
        const char* shown;
    };
    // The limit is 100 units, one for an ASCII letter and two for a Chinese character, but a text
    // past it is cut to its first 50 characters. In "mixed over", 40 + 60 units are full and one
    // more character makes 102; the cut keeps 40 letters and 10 Chinese characters, 60 units, so
    // 40 are left. In the pair case 49 characters use 98 units, and the half pair at the cut is
    // dropped whole, which leaves 2.
    const Case cases[] = {
        {"ascii", "", "abc", "abc", "97"},
        {"chinese", "", "云存储", "云存储", "94"},
        {"51st chinese", repeated("云", 50), "云", repeated("云", 50), "0"},
        {"mixed over", repeated("a", 40) + repeated("云", 30), "云", repeated("a", 40) + repeated("云", 10), "40"},
        // 49 characters and one half of a pair would be the 50 kept units.
        {"pair at the cut", repeated("云", 49), "😀", repeated("云", 49), "2"},
    };
    for (const Case& c : cases) {
        // Empties the field and resets the counter, so that a case does not start from the text of
        // the one before.
        screen->cancel();
        if (!c.before.empty()) paste(c.before);
        type(c.typed);
        EXPECT_EQ(text().text(), c.after) << c.name;
        // Half a surrogate pair has no valid UTF-8 form, so a cut through the emoji would show
        // here.
        EXPECT_TRUE(Text::isValidUtf8(text().text())) << c.name;
        EXPECT_EQ(counter(), c.shown) << c.name;
        EXPECT_EQ(std::to_string(screen->surpluscount()), c.shown) << c.name;
    }
}

TEST_F(FeedBackViewControllerTest, APasteIsCutByTheSameRuleAndChangesFromPosition100AreRefused) {
    // 60 characters come to 120 units, over the limit, so 50 stay and use up all 100.
    paste(repeated("云", 60));
    EXPECT_EQ(text().text(), repeated("云", 50));
    EXPECT_EQ(counter(), "0");

    screen->cancel();
    // 100 letters are exactly 100 units, so nothing is cut although there are more than 50
    // characters. The next letter is refused outright; going through the cut instead would have
    // left 50 letters.
    paste(repeated("a", 100));
    EXPECT_EQ(counter(), "0");
    type("b");
    EXPECT_EQ(text().text(), repeated("a", 100)) << "a change at position 100";

    screenDriver.tap(*screen->cancelButton());
    EXPECT_EQ(text().text(), "");
    EXPECT_EQ(counter(), "100");
}

TEST_F(FeedBackViewControllerTest, NineLettersAreRefusedAndTenReachTheDeskWithTheDeviceFacts) {
    type("abcdefghi");
    screenDriver.tap(*screen->submitButton());
    EXPECT_EQ(shownMessage(), FeedBackViewController::kTooShortMessage);
    // A text that is too short is turned down before the exchange begins, so no overlay goes up.
    EXPECT_FALSE(screen->progressHUD());
    testsupport::dismissVisibleAlerts();

    screenDriver.tap(text());
    // Adds to the nine letters still in the field: the refusal did not clear them, and this makes
    // exactly ten.
    type("j");
    submitAndWait();
    EXPECT_EQ(shownMessage(), FeedBackViewController::kThanksMessage);
    EXPECT_EQ(text().text(), "abcdefghij") << "the text stays";
    const auto saved = services->feedback().feedbacks();
    ASSERT_EQ(saved.size(), 1u);
    const std::map<std::string, std::string> expected = {
        {"Product", "velora"},
        {"clientType", "iPad"},
        {"clientVersion", "VELORAVERSION " + Bundle::mainBundle().objectForInfoDictionaryKey(Bundle::kVersionKey).value_or("")},
        {"Device", Device::current().model().value_or("")},
        {"Os", "iOS " + Device::current().systemVersion()},
        {"Browser", "Safari"},
        {"Title", "title"},
        {"Content", "abcdefghij"},
    };
    // Walks the expected fields and not the saved ones, so further fields in the form do not fail
    // the test.
    for (const auto& [field, value] : expected) EXPECT_EQ(saved[0].at(field), value) << field;
}

TEST_F(FeedBackViewControllerTest, OnlyAnAcceptedFeedbackIsThankedForAndTheOverlayGoesEveryTime) {
    // Ten characters with the comma, so the minimum does not hold it back and the outcome depends
    // on the desk alone.
    type("闪退太多，请修复一下");
    Config::getInstance().setStrFeedbackToken(std::string("forged"));
    submitAndWait();
    // A refusal shows no message at all; the overlay's going is the one sign that the exchange is
    // over.
    EXPECT_EQ(shownMessage(), std::nullopt) << "refused token";

    Config::getInstance().setStrFeedbackToken(std::string(kFeedbackToken));
    // With the server stopped the request gets no reply. The overlay must still go, or the screen
    // would stay blocked.
    server.stop();
    submitAndWait();
    EXPECT_EQ(shownMessage(), std::nullopt) << "no reply reads as an empty code";
    EXPECT_TRUE(services->feedback().feedbacks().empty());
}

TEST_F(FeedBackViewControllerTest, WithoutNetworkNothingIsSentAndNoOverlayShows) {
    type("闪退太多，请修复一下");
    // No flags means no network. The screen looks at this before sending, so it answers with its
    // own message and puts up no overlay.
    network->setFlags(0);
    screenDriver.tap(*screen->submitButton());
    EXPECT_EQ(shownMessage(), "当前网络不可用！");
    EXPECT_FALSE(screen->progressHUD());
    // Lets a second pass on the clock before the desk is checked, so that a delayed submission
    // would have its chance to show.
    screenDriver.advance(1);
    EXPECT_TRUE(services->feedback().feedbacks().empty());
}

// Markup characters and a NUL reach the desk as typed.
TEST_F(FeedBackViewControllerTest, HostileTextArrivesUnchanged) {
    // The NUL is added as a character of its own because a literal converted to a string ends at
    // its first NUL. The whole is 9 + 1 + 11 = 21 characters, above the minimum and below the
    // limit; code that treated it as a C string would send just the first 9.
    const std::string hostile = std::string("<&>\"'%=&a") + '\0' + "b</content>";
    paste(hostile);
    submitAndWait();
    const auto saved = services->feedback().feedbacks();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].at("Content"), hostile);
}

}  // namespace
