/*
 * Tests typing, selection and focus in a multi-line text view that is driven like a real one. Each
 * typed change is first put to FeedbackLimit, which refuses it or lets it through and then counts
 * it. Positions and lengths are in the units of selectedRange, and the limit applies to where a
 * change starts, not to how long the text becomes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text/UITextView.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

// A feedback box: a change is allowed only when it starts before position
// 100; every accepted change is counted.
class FeedbackLimit : public UITextViewDelegate {
public:
    int changes = 0;
    bool textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string&) override {
        return range.location < 100;
    }
    void textViewDidChange(UITextView&) override { ++changes; }
};

}  // namespace

class UITextViewTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UITextView> textView = std::make_shared<UITextView>(CGRect{{9, 53}, {302, 200}});
    std::shared_ptr<FeedbackLimit> limit = std::make_shared<FeedbackLimit>();

    void SetUp() override {
        textView->setDelegate(limit);
        driver.show(textView);
    }
};

TEST_F(UITextViewTest, TypingGoesThroughTheDelegateAndReturnIsALineEnd) {
    driver.typeInto(*textView, "line");
    driver.pressReturn();
    driver.typeText("two");
    EXPECT_EQ(textView->text(), "line\ntwo");
    // Four letters, one line end and three letters: Return counts as an accepted change like the
    // rest, and the caret stands at 8.
    EXPECT_EQ(limit->changes, 8);
    EXPECT_EQ(textView->selectedRange(), (NSRange{8, 0}));
    textView->setText(std::string(100, 'x'));
    // Setting the text left the caret at its end, so this change starts at 100.
    driver.typeText("y");
    EXPECT_EQ(textView->text().size(), 100u) << "refused at position 100";
}

TEST_F(UITextViewTest, TypingReplacesTheSelection) {
    textView->setText("hello world");
    driver.tap(*textView);
    textView->setSelectedRange({6, 5});
    // The selection {6, 5} is "world". The first letter replaces it and the others follow at the
    // caret.
    driver.typeText("there");
    EXPECT_EQ(textView->text(), "hello there");
    // The text is 11 long, so a start of 40 becomes 11 and nothing remains to select.
    textView->setSelectedRange({40, 9});
    EXPECT_EQ(textView->selectedRange(), (NSRange{11, 0})) << "cut to the text";
}

TEST_F(UITextViewTest, ReadOnlyViewTakesNoKeyboardAndEndEditingLowersIt) {
    driver.tap(*textView);
    EXPECT_TRUE(UIKeyboard::shared().isVisible());
    EXPECT_TRUE(driver.keyWindow()->endEditing(false));
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
    // The focus was given up above, so this tap would raise the keyboard again if the view were
    // still editable.
    textView->setEditable(false);
    driver.tap(*textView);
    EXPECT_FALSE(textView->isFirstResponder());
}
