/*
 * Checks an alert's life from showing to dismissal: its delegate calls, text fields, button
 * numbers and position relative to the keyboard. Tests that press a button must pump the main loop
 * before reading the outcome, while showing and dismissing from code report at once. Shown alerts
 * sit in a list shared by the whole process, and the keyboard is shared too, so tests have to put
 * both back in order for the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/text/UITextField.h"
#include "support/foundation/QuietLoops.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::testsupport;

namespace {

// Writes down every call, with the fields' texts at the press.
class RecordingDelegate : public UIAlertViewDelegate {
public:
    std::vector<std::string> calls;
    std::vector<std::string> fieldsAtPress;
    // Starts true and is and-ed with each call's thread, so a single call off the main thread
    // leaves it false for good.
    bool allOnMainThread = true;
    bool dismissFromClick = false;

    void alertViewClickedButtonAtIndex(UIAlertView& alert, int index) override {
        note("clicked " + std::to_string(index));
        // Reads two fields, so an alert pressed with this delegate needs the login style:
        // textFieldAtIndex raises for a field that isn't there.
        fieldsAtPress = {alert.textFieldAtIndex(0)->text(), alert.textFieldAtIndex(1)->text()};
        // Dismisses while the click is still being delivered, before the alert's own dismissal
        // that follows a press.
        if (dismissFromClick) alert.dismissWithClickedButtonIndex(index, true);
    }
    void willPresentAlertView(UIAlertView&) override { note("willPresent"); }
    void didPresentAlertView(UIAlertView&) override { note("didPresent"); }
    void alertViewWillDismissWithButtonIndex(UIAlertView&, int index) override {
        note("willDismiss " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView&, int index) override {
        note("didDismiss " + std::to_string(index));
    }

private:
    void note(std::string call) {
        allOnMainThread = allOnMainThread && RunLoop::isMainThread();
        calls.push_back(std::move(call));
    }
};

void pumpMainLoop() { QuietLoops::settle(); }

}  // namespace

class UIAlertViewTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    // Gives Cancel index 0 and Login index 1, with text fields 0 and 1. The other tests rely on
    // these numbers.
    std::shared_ptr<UIAlertView> makeLoginAlert() {
        auto alert = std::make_shared<UIAlertView>("example.com", "Login to this secure server.", delegate,
                                                   "Cancel", std::vector<std::string>{"Login"});
        alert->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
        return alert;
    }
    // Some tests end with their alert still up. Left in the shared list, it would upset a later
    // test that expects exactly one visible alert.
    void TearDown() override { dismissVisibleAlerts(); }
};

TEST_F(UIAlertViewTest, FilledLoginFormReachesTheDelegateOnceOnTheMainThread) {
    std::weak_ptr<UIAlertView> shown;
    {
        // The inner scope drops the test's own pointer, so from there on the alert lives only
        // through the list of shown alerts. The weak pointer watches it without keeping it alive.
        auto alert = makeLoginAlert();
        alert->show();
        shown = alert;
    }
    // Has to stop the test on failure, because front() on an empty vector is undefined.
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    auto alert = UIAlertView::visibleAlerts().front();
    EXPECT_TRUE(alert->isVisible());
    alert->textFieldAtIndex(0)->setText("alice");
    alert->textFieldAtIndex(1)->setText("s3cret");

    alert->tapButtonWithTitle("Login");
    alert->tapButtonAtIndex(0);  // a second press after the first has dismissed it
    // The two calls are willPresent and didPresent from show(); neither press has added anything
    // yet.
    EXPECT_EQ(delegate->calls.size(), 2u) << "a press arrives through the main run loop";
    pumpMainLoop();

    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"willPresent", "didPresent", "clicked 1", "willDismiss 1", "didDismiss 1"}));
    EXPECT_EQ(delegate->fieldsAtPress, (std::vector<std::string>{"alice", "s3cret"}));
    EXPECT_TRUE(delegate->allOnMainThread);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // Gives up the last pointer held by the test. If the list or a queued press still owned the
    // alert, the weak pointer would not expire.
    alert.reset();
    EXPECT_TRUE(shown.expired()) << "the list of shown alerts lets go of a dismissed alert";
}

TEST_F(UIAlertViewTest, DismissalByTheProgramSkipsTheClickAndHappensOnce) {
    auto alert = makeLoginAlert();
    alert->show();
    // Showing an alert that is already up must not announce it again, so willPresent and
    // didPresent appear once each.
    alert->show();
    alert->dismissWithClickedButtonIndex(1, true);
    alert->dismissWithClickedButtonIndex(1, true);
    // Compared without pumping the loop, because a dismissal from code reports before it returns.
    // The second dismissal leaves no trace.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willPresent", "didPresent", "willDismiss 1", "didDismiss 1"}));
}

TEST_F(UIAlertViewTest, ClosingEndsTheEditingOfItsFieldsOnly) {
    // Both ways of closing must end the editing. The press needs the loop to run, the dismissal
    // from code doesn't.
    for (const bool pressed : {true, false}) {
        SCOPED_TRACE(pressed ? "a press" : "by the program");
        auto alert = makeLoginAlert();
        alert->show();
        ASSERT_TRUE(alert->textFieldAtIndex(1)->becomeFirstResponder());
        ASSERT_TRUE(UIKeyboard::shared().isVisible());
        if (pressed) {
            alert->tapButtonAtIndex(1);
            pumpMainLoop();
        } else {
            alert->dismissWithClickedButtonIndex(0, true);
        }
        EXPECT_FALSE(alert->textFieldAtIndex(1)->isFirstResponder());
        EXPECT_FALSE(UIKeyboard::shared().isVisible());
    }
    // This field belongs to no alert, so closing one must leave it as first responder.
    auto other = std::make_shared<UITextField>();
    auto alert = makeLoginAlert();
    alert->show();
    ASSERT_TRUE(other->becomeFirstResponder());
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_TRUE(other->isFirstResponder()) << "a field elsewhere keeps editing";
    other->resignFirstResponder();
}

// The alert stands wholly above the keyboard whenever the keyboard is up,
// whether it came before the alert or after it, and centred otherwise.
TEST_F(UIAlertViewTest, StandsWhollyAboveTheKeyboardWhileTheKeyboardIsUp) {
    const auto whollyAbove = [](const UIAlertView& alert) {
        // The check on the top edge matters: without it, an alert pushed partly off the top of the
        // screen would also count as above the keyboard. Smaller y values are higher up.
        return alert.frame().origin.y >= 0 &&
               CGRectGetMaxY(alert.frame()) <= CGRectGetMinY(UIKeyboard::shared().shownFrame());
    };
    auto editing = std::make_shared<UITextField>();
    auto alert = std::make_shared<UIAlertView>("提示", "建议内容少于10个字，请重新输入", delegate, "确定",
                                               std::vector<std::string>{});
    alert->show();
    const CGRect centred = alert->frame();
    EXPECT_NEAR(CGRectGetMidY(centred), 384, 1);

    ASSERT_TRUE(editing->becomeFirstResponder());
    EXPECT_TRUE(whollyAbove(*alert)) << "the keyboard came after the alert";
    // The height changes while the keyboard is up, so the alert has to follow without being shown
    // again. The next line restores the height, which would otherwise stay changed on the shared
    // keyboard for later tests.
    UIKeyboard::shared().setHeight(UIKeyboard::kHeight + 60);
    EXPECT_TRUE(whollyAbove(*alert)) << "a taller keyboard";
    UIKeyboard::shared().setHeight(UIKeyboard::kHeight);
    editing->resignFirstResponder();
    // Compares with the frame saved at the start, so the moves in between must not add up to any
    // drift.
    EXPECT_EQ(alert->frame(), centred) << "back in the middle when the keyboard goes";
    alert->dismissWithClickedButtonIndex(0, false);

    ASSERT_TRUE(editing->becomeFirstResponder());
    // Reuses the dismissed alert with the keyboard already up, so the position has to be right
    // from the showing itself and not from a later keyboard change.
    alert->show();
    EXPECT_TRUE(whollyAbove(*alert)) << "the keyboard was up before the alert";
    editing->resignFirstResponder();
}

TEST_F(UIAlertViewTest, DelegateDismissingFromItsClickIsToldOnce) {
    // The click handler dismisses the alert first, which yields willDismiss 1 and didDismiss 1.
    // The dismissal that normally follows a press then finds the alert gone and must add no second
    // pair.
    delegate->dismissFromClick = true;
    auto alert = makeLoginAlert();
    alert->show();
    alert->tapButtonAtIndex(1);
    pumpMainLoop();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"willPresent", "didPresent", "clicked 1", "willDismiss 1", "didDismiss 1"}));
}

TEST_F(UIAlertViewTest, PressAfterTheDelegateIsGoneStillDismisses) {
    auto alert = makeLoginAlert();
    alert->show();
    // Drops the fixture's pointer between showing and pressing. It is null from here on, so only
    // the alert's own state can be checked.
    delegate.reset();
    alert->tapButtonAtIndex(1);
    pumpMainLoop();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(UIAlertViewTest, ButtonsAreNumberedCancelFirst) {
    auto alert = makeLoginAlert();
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->addButtonWithTitle("Help"), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Help");
    // Asking for the title of a missing button gives nullopt, whereas pressing one raises.
    EXPECT_EQ(alert->buttonTitleAtIndex(3), std::nullopt);

    // Without a cancel button the other titles start at 0; with no titles either, both kinds are
    // absent.
    UIAlertView plain("", "Signed out", {}, std::nullopt, {"OK"});
    EXPECT_EQ(plain.cancelButtonIndex(), UIAlertView::kNoButton);
    EXPECT_EQ(plain.firstOtherButtonIndex(), 0);
    UIAlertView bare("", "", {}, std::nullopt, {});
    EXPECT_EQ(bare.firstOtherButtonIndex(), UIAlertView::kNoButton);
}

TEST_F(UIAlertViewTest, PressingAButtonTheAlertLacksRaises) {
    auto alert = makeLoginAlert();
    alert->show();
    // The valid indexes are 0 and 1, so -1 and 2 are the nearest values outside on either side.
    for (int index : {-1, 2}) {
        try {
            alert->tapButtonAtIndex(index);
            ADD_FAILURE() << "no exception for index " << index;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), NSRangeException);
        }
    }
    EXPECT_THROW(alert->tapButtonWithTitle("OK"), Exception);
}

TEST_F(UIAlertViewTest, StyleGivesItsTextFields) {
    struct Case {
        UIAlertViewStyle style;
        // One flag per expected field, true for a secure one. Its length is also the expected
        // number of fields.
        std::vector<bool> secure;
    };
    for (const Case& c : {Case{UIAlertViewStyle::Default, {}}, Case{UIAlertViewStyle::PlainTextInput, {false}},
                          Case{UIAlertViewStyle::SecureTextInput, {true}},
                          Case{UIAlertViewStyle::LoginAndPasswordInput, {false, true}}}) {
        // Starts from the login style with its two fields, so the Default case proves that both
        // are taken away again.
        auto alert = makeLoginAlert();
        alert->setAlertViewStyle(c.style);
        std::vector<bool> secure;
        for (int i = 0; i < static_cast<int>(c.secure.size()); ++i) {
            secure.push_back(alert->textFieldAtIndex(i)->isSecureTextEntry());
            EXPECT_EQ(alert->textFieldAtIndex(i)->superview(), alert);
        }
        EXPECT_EQ(secure, c.secure);
        EXPECT_EQ(alert->subviews().size(), c.secure.size()) << "fields of an earlier style are removed";
        // The number of fields is the first index past the end: 0 for Default, 2 for the login
        // style.
        EXPECT_THROW(alert->textFieldAtIndex(static_cast<int>(c.secure.size())), Exception);
    }
}

TEST_F(UIAlertViewTest, FieldAddedAfterTheStyleFieldsUntilTheStyleChanges) {
    auto alert = makeLoginAlert();
    auto domain = alert->addTextField(false);
    domain->setPlaceholder("Domain");
    EXPECT_EQ(alert->textFieldAtIndex(2), domain);
    // Setting the style the alert already has still rebuilds the fields, so the added one at index
    // 2 goes. The test's own pointer keeps it alive for the superview check.
    alert->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
    EXPECT_THROW(alert->textFieldAtIndex(2), Exception);
    EXPECT_EQ(domain->superview(), nullptr);
}
