/*
 * Tests a text field as a user meets it, with taps, typed characters, Return, Delete and the clear
 * button, and checks what its delegate, control targets and notification observers are told. The
 * fixture shows one secure field whose delegate is PasswordRules; some tests swap in a small
 * delegate of their own. Typed text goes to whichever field has the focus, so a field must be
 * tapped or otherwise focused first. Ranges are in UTF-16 units.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

// The new-password field's editing limits: single blanks and currency or
// bullet signs are refused; a change is accepted only when it starts before
// position 19.
class PasswordRules : public UITextFieldDelegate {
public:
    std::vector<std::string> calls;
    bool returnResigns = true;
    // When set, Return gives this field the focus before the old one is asked to resign.
    std::shared_ptr<UITextField> next;

    // Compares the whole replacement, so a blank is refused when typed alone but not inside a
    // longer pasted text. A deletion comes with its range too, and so falls under the same
    // position rule.
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& string) override {
        for (const char* refused : {" ", "€", "£", "¥", "•"}) {
            if (string == refused) return false;
        }
        return range.location < 19;
    }
    void textFieldDidBeginEditing(UITextField&) override { calls.push_back("did begin"); }
    void textFieldDidEndEditing(UITextField&) override { calls.push_back("did end"); }
    bool textFieldShouldReturn(UITextField& field) override {
        calls.push_back("should return");
        if (next) next->becomeFirstResponder();
        if (returnResigns) field.resignFirstResponder();
        return true;
    }
};

}  // namespace

class UITextFieldTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UITextField> field = std::make_shared<UITextField>(CGRect{{573, 305}, {295, 40}});
    std::shared_ptr<PasswordRules> rules = std::make_shared<PasswordRules>();

    void SetUp() override {
        field->setDelegate(rules);
        field->setSecureTextEntry(true);
        driver.show(field);
    }
};

TEST_F(UITextFieldTest, DelegateRefusesCharactersAndStopsTypingAtNineteen) {
    // Each character is a change of its own. The blank and the four signs are refused one by one,
    // which leaves seven letters.
    driver.typeInto(*field, "ab c€d£e¥f•g");
    EXPECT_EQ(field->text(), "abcdefg");
    // Seven letters are there, so h to s fill positions 7 to 18. From t on the change would start
    // at 19 and is refused.
    driver.typeText("hijklmnopqrstuvwxyz");
    EXPECT_EQ(field->text(), "abcdefghijklmnopqrs");
    EXPECT_EQ(field->text().size(), 19u);
    // With 19 characters the deletion starts at 18, which the rule still allows.
    driver.pressDelete();
    EXPECT_EQ(field->text(), "abcdefghijklmnopqr");

    // A pasted text is one change, starting before 19: accepted whole.
    field->insertText("PASTED");
    // The paste started at 18 and made the text 24 long, so the next deletion starts at 23 and is
    // refused.
    EXPECT_EQ(field->text(), "abcdefghijklmnopqrPASTED");
    driver.pressDelete();
    EXPECT_EQ(field->text(), "abcdefghijklmnopqrPASTED") << "a deletion past 19 is a change the rule refuses too";
}

TEST_F(UITextFieldTest, RangesCountUtf16UnitsAndDeleteTakesWholeCharacters) {
    std::vector<NSRange> ranges;
    struct Recorder : UITextFieldDelegate {
        std::vector<NSRange>* ranges;
        bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange range, const std::string&) override {
            ranges->push_back(range);
            return true;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    // The recorder writes through this pointer into the test's local vector, so it must be set
    // before the first key.
    recorder->ranges = &ranges;
    field->setDelegate(recorder);
    driver.typeInto(*field, "中😀a");
    driver.pressDelete();
    driver.pressDelete();
    // Insertions come at 0, 1 and 3, because the emoji takes units 1 and 2. The deletions then
    // take {3, 1} for the letter and {1, 2} for the whole emoji.
    EXPECT_EQ(ranges, (std::vector<NSRange>{{0, 0}, {1, 0}, {3, 0}, {3, 1}, {1, 2}}));
    EXPECT_EQ(field->text(), "中");
}

TEST_F(UITextFieldTest, EditingTellsDelegateActionsAndObserversInOrder) {
    std::vector<std::string> seen;
    // The number is never read; the pointer just serves as the target that addTarget asks for.
    auto owner = std::make_shared<int>(0);
    const std::pair<UIControlEvents, const char*> events[] = {{UIControlEventEditingDidBegin, "begin event"},
                                                              {UIControlEventEditingChanged, "changed event"},
                                                              {UIControlEventEditingDidEnd, "end event"}};
    for (const auto& [event, name] : events) {
        field->addTarget(owner, [&seen, name = std::string(name)](UIControl&) { seen.push_back(name); }, event);
    }
    // The address of seen is the observer's key. It is removed under the same key before seen goes
    // out of scope, as the lambda refers to it.
    NotificationCenter::defaultCenter().addObserver(&seen, UITextField::kTextDidChangeNotification, field.get(),
                                                    [&](const Notification&) { seen.push_back("changed note"); });
    driver.tap(*field);
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(UIKeyboard::shared().isVisible());
    // The delegate refuses the blank, so two keys give one changed event and one changed note.
    driver.typeText("x ");
    driver.pressReturn();
    NotificationCenter::defaultCenter().removeObserver(&seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"begin event", "changed event", "changed note", "end event"}));
    EXPECT_EQ(rules->calls, (std::vector<std::string>{"did begin", "should return", "did end"}));
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
}

TEST_F(UITextFieldTest, ReturnMovesTheFocusToTheNextFieldWithoutLoweringTheKeyboard) {
    auto password = std::make_shared<UITextField>(CGRect{{573, 365}, {295, 40}});
    driver.show(password);
    rules->next = password;
    // With this off, the first field loses the focus solely because the next one takes it.
    rules->returnResigns = false;
    int hides = 0;
    NotificationCenter::defaultCenter().addObserver(&hides, UIKeyboard::kWillHideNotification, nullptr,
                                                    [&](const Notification&) { ++hides; });
    driver.typeInto(*field, "13800138000");
    driver.pressReturn();
    // Names no field, so the text landing in password shows that the focus has moved.
    driver.typeText("secret");
    NotificationCenter::defaultCenter().removeObserver(&hides);
    EXPECT_EQ(password->text(), "secret");
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(hides, 0);
}

TEST_F(UITextFieldTest, ClearButtonShowsByItsModeAndAsksTheDelegate) {
    field->setText("old");
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    // There is text, but the field isn't being edited yet.
    EXPECT_FALSE(field->isClearButtonVisible());
    driver.tap(*field);
    EXPECT_TRUE(field->isClearButtonVisible());
    field->tapClearButton();
    EXPECT_EQ(field->text(), "");
    // Still editing, but an empty text has nothing to clear, so the button goes.
    EXPECT_FALSE(field->isClearButtonVisible());
}

// The clear button drawn in the field: a tap there clears the text (as the
// delegate allows) and leaves the field editing; a tap beside it does not.
TEST_F(UITextFieldTest, ATapOnTheDrawnClearButtonClearsTheText) {
    struct Clearing : PasswordRules {
        bool allows = true;
        int asked = 0;
        // Counts the question even when the answer is no, which lets the refused case tell a
        // refused tap from one that missed.
        bool textFieldShouldClear(UITextField&) override {
            ++asked;
            return allows;
        }
    };
    auto clearing = std::make_shared<Clearing>();
    field->setDelegate(clearing);
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    const CGRect button = field->clearButtonRect();
    // The button's rectangle is in the field's own coordinates, while tapAt takes a point on the
    // screen.
    const CGPoint onTheButton = driver.screenPointIn(*field, {CGRectGetMidX(button), CGRectGetMidY(button)});
    // Same height as the button but near the left edge, so the two points differ only in x.
    const CGPoint besideIt = driver.screenPointIn(*field, {10, CGRectGetMidY(button)});
    struct Case {
        const char* name;
        CGPoint at;
        bool allows;
        std::string left;
    };
    for (const Case& c : {Case{"on the button", onTheButton, true, ""}, Case{"refused", onTheButton, false, "old"},
                          Case{"beside it", besideIt, true, "old"}}) {
        // Each round starts from the same text, answer and count, and ends by giving up the focus
        // so that the next tap begins editing anew.
        field->setText("old");
        clearing->allows = c.allows;
        clearing->asked = 0;
        driver.tap(*field);
        ASSERT_TRUE(field->isClearButtonVisible()) << c.name;
        driver.tapAt(c.at);
        EXPECT_EQ(field->text(), c.left) << c.name;
        EXPECT_EQ(clearing->asked, c.at == onTheButton ? 1 : 0) << c.name;
        EXPECT_TRUE(field->isEditing()) << c.name;
        field->resignFirstResponder();
    }
}

TEST_F(UITextFieldTest, DisabledFieldOrRefusingDelegateDoesNotEdit) {
    struct Refusing : UITextFieldDelegate {
        bool textFieldShouldBeginEditing(UITextField&) override { return false; }
    };
    auto refusing = std::make_shared<Refusing>();
    field->setDelegate(refusing);
    driver.tap(*field);
    EXPECT_FALSE(field->isEditing());
    field->setDelegate(rules);
    field->setEnabled(false);
    // The delegate is back to one that doesn't refuse, so it is the disabled state alone that
    // stops the editing here.
    EXPECT_FALSE(field->becomeFirstResponder());
    // The driver throws when there is no focused field to type into.
    EXPECT_THROW(driver.typeText("x"), std::logic_error);
}
