/*
 * Drives a small sign-in form with simulated touches and key presses, then checks the outcome
 * three ways: through the form's public members, through a text dump of the screen and through a
 * reference picture. The form has to be created with make_shared, then wired with connect(), then
 * shown by the driver. An edit in either field recomputes whether the button is enabled, and a tap
 * on the button or Return in the password field ends in submit(). That copies the number and the
 * switch state into members, which the tests read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text/KeyboardWindow.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/ReferenceImage.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ReferenceImage;

namespace {

// A small sign-in form written the way screens are: labels, a number field
// whose Return moves on to the password, a password field whose Return signs
// in, a "remember me" switch and a sign-in button that is enabled once both
// fields hold text.
class SignInForm : public UIView, public UITextFieldDelegate {
public:
    std::shared_ptr<UILabel> title = std::make_shared<UILabel>(CGRect{{573, 250}, {295, 30}});
    std::shared_ptr<UITextField> number = std::make_shared<UITextField>(CGRect{{573, 305}, {295, 40}});
    std::shared_ptr<UITextField> password = std::make_shared<UITextField>(CGRect{{573, 365}, {295, 40}});
    // The frame gives only an origin. The switch brings its own size, 79 x 27 in the screen dump
    // below.
    std::shared_ptr<UISwitch> remember = std::make_shared<UISwitch>(CGRect{{580, 475}, {}});
    std::shared_ptr<UILabel> rememberLabel = std::make_shared<UILabel>(CGRect{{670, 475}, {140, 30}});
    std::shared_ptr<UIButton> signIn = UIButton::buttonWithType(UIButtonType::RoundedRect);
    std::string signedInAs;
    bool remembered = false;

    SignInForm() : UIView(CGRect{{0, 0}, {1024, 768}}) {
        setBackgroundColor(UIColor::colorWithRed(0.86, 0.9, 0.95, 1));
        title->setText("登录");
        title->setFont(UIFont::boldSystemFontOfSize(22));
        title->setBackgroundColor(UIColor::clearColor());
        rememberLabel->setBackgroundColor(UIColor::clearColor());
        number->setBorderStyle(UITextBorderStyle::RoundedRect);
        password->setBorderStyle(UITextBorderStyle::RoundedRect);
        number->setFont(UIFont::systemFontOfSize(17));
        password->setFont(UIFont::systemFontOfSize(17));
        number->setPlaceholder("手机号");
        number->setReturnKeyType(UIReturnKeyType::Next);
        password->setPlaceholder("登录密码");
        password->setSecureTextEntry(true);
        password->setReturnKeyType(UIReturnKeyType::Done);
        rememberLabel->setText("下次自动登录");
        signIn->setFrame({{574, 419}, {140, 42}});
        signIn->setTitle("登录");
        signIn->setAccessibilityLabel("sign in");
        // Both fields start empty, and the closure that enables the button runs only on an edit,
        // so the starting state has to be set by hand.
        signIn->setEnabled(false);
        // The pointers have different types, so the element type must be spelled out for the list
        // to compile. The order here is also the order of the form's children in the expected
        // screen dump.
        for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{title, number, password, remember,
                                                                               rememberLabel, signIn}) {
            addSubview(view);
        }
    }

    // Wiring that needs the form's own std::shared_ptr.
    void connect() {
        // Call this only once make_shared has returned: while the constructor is still running
        // there is no owning pointer for shared_from_this() to hand out.
        auto self = std::static_pointer_cast<SignInForm>(shared_from_this());
        number->setDelegate(self);
        password->setDelegate(self);
        for (const auto& field : {number, password}) {
            // Looks at both fields whichever one changed, so emptying one of them disables the
            // button again.
            field->addTarget(self, [this](UIControl&) { signIn->setEnabled(number->hasText() && password->hasText()); },
                             UIControlEventEditingChanged);
        }
        signIn->addTarget(self, [this](UIControl&) { submit(); });
    }

    // Tells the fields apart by address; a field other than the number counts as the password.
    // Return there checks the button's state first, so the keyboard cannot submit a form whose
    // button is still disabled.
    bool textFieldShouldReturn(UITextField& field) override {
        if (&field == number.get()) {
            password->becomeFirstResponder();
        } else {
            field.resignFirstResponder();
            if (signIn->isEnabled()) submit();
        }
        return true;
    }

private:
    // Does no checking of its own: it relies on being reached through an enabled button or through
    // the check in textFieldShouldReturn.
    void submit() {
        signedInAs = number->text();
        remembered = remember->isOn();
    }
};

}  // namespace

TEST(SampleFormTest, FormIsFilledAndSubmittedAsAUserWould) {
    UIDriver driver;
    auto form = std::make_shared<SignInForm>();
    form->connect();
    driver.show(form);

    // Finds the field by the placeholder a user would read rather than through the form's member.
    auto number = driver.find<UITextField>([](const UITextField& field) { return field.placeholder() == "手机号"; });
    ASSERT_NE(number, nullptr);
    driver.typeInto(*number, "13800138000");
    // Return moves the focus to the password, which is why the next typeText can do without naming
    // a field.
    driver.pressReturn();
    driver.typeText("s3cret");
    // The switch and the button lie under the keyboard until it is put away.
    driver.tapKey(KeyboardWindow::kHideKey);
    driver.toggleSwitch(*driver.find<UISwitch>());

    // The number appears as typed, while the six characters of "s3cret" appear as six asterisks.
    // The button's inner label is centred: 55 + 30 + 55 makes the width of 140, and 10 + 22 + 10
    // the height of 42.
    EXPECT_EQ(driver.screenText(),
              "UIWindow {{0, 0}, {1024, 768}} key\n"
              "  SignInForm {{0, 0}, {1024, 768}}\n"
              "    UILabel {{573, 250}, {295, 30}} \"登录\"\n"
              "    UITextField {{573, 305}, {295, 40}} \"13800138000\" placeholder=\"手机号\"\n"
              "    UITextField {{573, 365}, {295, 40}} \"******\" placeholder=\"登录密码\"\n"
              "    UISwitch {{580, 475}, {79, 27}} \"on\"\n"
              "    UILabel {{670, 475}, {140, 30}} \"下次自动登录\"\n"
              "    UIButton {{574, 419}, {140, 42}} \"登录\" label=\"sign in\"\n"
              "      UILabel {{55, 10}, {30, 22}} \"登录\"\n");

    // The title label and the button both read "登录", so the accessibility label is what singles
    // out the button.
    driver.tap(*driver.viewWithAccessibilityLabel("sign in"));
    EXPECT_EQ(form->signedInAs, "13800138000");
    EXPECT_TRUE(form->remembered);
}

TEST(SampleFormTest, SignInStaysDisabledUntilBothFieldsHoldText) {
    UIDriver driver;
    auto form = std::make_shared<SignInForm>();
    form->connect();
    driver.show(form);

    driver.typeInto(*form->number, "1");
    driver.tapKey(KeyboardWindow::kHideKey);
    // Only the number is filled in, so this tap must leave signedInAs empty.
    driver.tap(*form->signIn);
    EXPECT_EQ(form->signedInAs, "") << "the disabled button let the tap through to the form";
    driver.typeInto(*form->password, "p");
    // Typing "p" fills both fields and enables the button; deleting it empties the password and
    // must disable the button again. The "q" that follows enables it once more, so Return submits.
    driver.pressDelete();
    EXPECT_FALSE(form->signIn->isEnabled());
    driver.typeText("q");
    driver.pressReturn();
    EXPECT_EQ(form->signedInAs, "1") << "Done signs in";
}

TEST(SampleFormTest, FormRendersAsAPersonSeesIt) {
    UIDriver driver;
    auto form = std::make_shared<SignInForm>();
    form->connect();
    driver.show(form);
    driver.typeInto(*form->number, "13800138000");
    // The picture is taken with the number filled in and the focus already moved on to the empty
    // password field.
    driver.pressReturn();
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui/testing", "sample-form.png"), 3);
}
