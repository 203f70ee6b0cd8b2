/*
 * Drives the shared on-screen keyboard through a UIDriver and checks two sides of it: the
 * notifications it posts as it slides in and out, and the desktop keys and input-method text it
 * passes to the focused field. SignInForm is both the delegate of its two fields and an observer
 * of the keyboard, so a tap on a field moves it up and a will-hide notification moves it back.
 * Time stands still until a test calls advance(), which lets a test look at the state in the
 * middle of a slide. The keyboard and the notification center are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

// A sign-in form that moves up while a field is edited and back when the
// keyboard will hide, in an animation named "Curl".
class SignInForm : public UITextFieldDelegate, public std::enable_shared_from_this<SignInForm> {
public:
    std::shared_ptr<UIView> background = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
    std::shared_ptr<UITextField> name = std::make_shared<UITextField>(CGRect{{573, 305}, {295, 40}});
    std::shared_ptr<UITextField> password = std::make_shared<UITextField>(CGRect{{573, 365}, {295, 40}});
    std::vector<std::string> notes;
    std::vector<CGFloat> keyboardHeights;

    // Has to run once a shared_ptr owns the form, because shared_from_this() throws before that.
    // This is why the work isn't done in a constructor.
    void build() {
        background->addSubview(name);
        background->addSubview(password);
        name->setDelegate(shared_from_this());
        password->setDelegate(shared_from_this());
        auto& center = NotificationCenter::defaultCenter();
        for (const char* note : {UIKeyboard::kWillShowNotification, UIKeyboard::kDidShowNotification,
                                 UIKeyboard::kWillHideNotification, UIKeyboard::kDidHideNotification}) {
            // The lambda holds a bare this, and the same pointer is the key under which the
            // destructor takes the observers out.
            center.addObserver(this, note, nullptr, [this](const Notification& n) { heard(n); });
        }
    }
    // Without this the center would keep lambdas that point at a destroyed form, and the next
    // test's keyboard would call them.
    ~SignInForm() override { NotificationCenter::defaultCenter().removeObserver(this); }

    // The background is 768 high, so its resting centre is y = 384; 280 lifts it by 104 points.
    void textFieldDidBeginEditing(UITextField&) override { moveTo({512, 280}); }

private:
    void heard(const Notification& note) {
        notes.push_back(note.name);
        // A notification without a frame adds no height, so the length of keyboardHeights also
        // shows how many notifications carried one.
        if (auto end = RectValue::from(note.userInfo->get(UIKeyboard::kFrameEndUserInfoKey))) {
            keyboardHeights.push_back(end->size.height);
        }
        // Reacting to the will-hide note puts the form back at once, before the keyboard's slide
        // has ended.
        if (note.name == UIKeyboard::kWillHideNotification) moveTo({512, 384});
    }
    void moveTo(CGPoint center) {
        UIView::beginAnimations("Curl");
        UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
        UIView::setAnimationDuration(0.25);
        background->setCenter(center);
        UIView::commitAnimations();
    }
};

}  // namespace

class UIKeyboardTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<SignInForm> form = std::make_shared<SignInForm>();

    // By now make_shared owns the form, so build() can hand it out as a delegate.
    void SetUp() override {
        form->build();
        driver.show(form->background);
    }
};

TEST_F(UIKeyboardTest, NotificationsCarryTheFramesAndMoveTheForm) {
    driver.tap(*form->name);
    // The centre reads as its final value at once, though the animation lasts 0.25 seconds and no
    // time has passed.
    EXPECT_EQ(form->background->center(), (CGPoint{512, 280}));
    EXPECT_EQ(form->notes, (std::vector<std::string>{UIKeyboard::kWillShowNotification}));
    driver.advance(0.25);
    EXPECT_EQ(form->notes.back(), UIKeyboard::kDidShowNotification) << "after the keyboard's slide";

    driver.tap(*form->password);
    EXPECT_EQ(form->notes.size(), 2u) << "moving between fields keeps the keyboard up";

    // The will-hide note is posted inside this call, so the centre is back before the clock is
    // advanced.
    form->password->resignFirstResponder();
    EXPECT_EQ(form->background->center(), (CGPoint{512, 384}));
    driver.advance(0.3);
    EXPECT_EQ(form->notes, (std::vector<std::string>{UIKeyboard::kWillShowNotification,
                                                     UIKeyboard::kDidShowNotification,
                                                     UIKeyboard::kWillHideNotification,
                                                     UIKeyboard::kDidHideNotification}));
    // One height for each of the four notes. The end frame is 352 high for hiding as well as
    // showing, and 768 - 352 = 416 is the top of the shown frame.
    EXPECT_EQ(form->keyboardHeights, (std::vector<CGFloat>{352, 352, 352, 352}));
    EXPECT_EQ(UIKeyboard::shared().shownFrame(), (CGRect{{0, 416}, {1024, 352}}));
}

TEST_F(UIKeyboardTest, SlideCutShortPostsNoDidNotification) {
    // The field gives up the keyboard before any time passes, so the slide in never finishes. Half
    // a second later the did-show note is still absent, while the slide out has run to its end.
    driver.tap(*form->name);
    form->name->resignFirstResponder();
    driver.advance(0.5);
    EXPECT_EQ(form->notes, (std::vector<std::string>{UIKeyboard::kWillShowNotification,
                                                     UIKeyboard::kWillHideNotification,
                                                     UIKeyboard::kDidHideNotification}));
}

namespace {

class Changes : public UITextFieldDelegate {
public:
    std::vector<std::string> replacements;
    // Records the text before answering, so a refused change is listed too.
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange, const std::string& replacement) override {
        replacements.push_back(replacement);
        return replacement != "€";
    }
};

}  // namespace

TEST(UIKeyboardKeysTest, DesktopKeysMoveTheCaretEditAndGoThroughThePasteboard) {
    UIDriver driver;
    auto field = std::make_shared<UITextField>(CGRect{{100, 100}, {300, 31}});
    auto next = std::make_shared<UITextField>(CGRect{{100, 200}, {300, 31}});
    auto changes = std::make_shared<Changes>();
    field->setDelegate(changes);
    driver.show(field);
    driver.show(next);
    driver.typeInto(*field, "a😀c");
    UIKeyboard& keyboard = UIKeyboard::shared();
    using Key = UIKeyboard::Key;

    // In UTF-16 units the text is 1 + 2 + 1 = 4 long and the caret starts at 4. Left goes to 3,
    // then over both halves of the emoji to 1, where ForwardDelete removes two units and leaves
    // the caret.
    for (Key key : {Key::Left, Key::Left, Key::ForwardDelete}) EXPECT_TRUE(keyboard.pressKey(key));
    EXPECT_EQ(field->text(), "ac") << "Delete takes the whole character after the caret";
    EXPECT_EQ(field->selectedRange(), (NSRange{1, 0}));
    keyboard.pressKey(Key::End);
    EXPECT_EQ(field->selectedRange(), (NSRange{2, 0}));

    // Cut leaves the field empty with "ac" on the pasteboard. The first paste puts the caret after
    // "ac", so the second one appends.
    keyboard.pressKey(Key::SelectAll);
    keyboard.pressKey(Key::Cut);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "ac");
    keyboard.pressKey(Key::Paste);
    keyboard.pressKey(Key::Paste);
    EXPECT_EQ(field->text(), "acac");

    // An input method composes, then commits one change; a refused commit leaves the text.
    changes->replacements.clear();
    // Composed text is kept apart from text() and isn't put to the delegate: the list checked
    // below holds just the two commits.
    keyboard.setMarkedText("zhong");
    EXPECT_EQ(field->markedText(), "zhong");
    EXPECT_EQ(field->text(), "acac");
    keyboard.insertText("中国");
    EXPECT_EQ(field->text(), "acac中国");
    EXPECT_EQ(field->markedText(), "");
    keyboard.setMarkedText("ou");
    keyboard.insertText("€");
    EXPECT_EQ(field->text(), "acac中国");
    EXPECT_EQ(field->markedText(), "") << "the composition ends either way";
    EXPECT_EQ(changes->replacements, (std::vector<std::string>{"中国", "€"}));

    // Tab goes from field to next, the order in which they were shown, and from the last one wraps
    // round.
    EXPECT_TRUE(keyboard.pressKey(Key::Tab));
    EXPECT_TRUE(next->isFirstResponder());
    EXPECT_TRUE(keyboard.pressKey(Key::Tab));
    EXPECT_TRUE(field->isFirstResponder()) << "round to the first";
    // Escape takes the focus from the field, and with no responder left pressKey answers false.
    EXPECT_TRUE(keyboard.pressKey(Key::Escape));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(keyboard.pressKey(Key::Left)) << "nothing takes keys now";
}
