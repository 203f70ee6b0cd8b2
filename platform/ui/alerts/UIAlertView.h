#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Which text fields an alert asks the user to fill.
enum class UIAlertViewStyle {
    Default,                // none
    SecureTextInput,        // one hidden field
    PlainTextInput,         // one field
    LoginAndPasswordInput,  // a login field, then a hidden password field
};

// A modal message with buttons and, by its style, text fields. Buttons are
// numbered in the order added: the cancel button (when given) first, then the
// others.
//
// Main thread only. Make alerts with std::make_shared: a shown alert is kept
// by the process-wide list of visible alerts until it is dismissed, so it
// needs no other owner. The delegate is not owned. Tests find shown alerts in
// visibleAlerts(), fill their fields and press their buttons as a user would.
class UIAlertView : public UIView {
public:
    static constexpr int kNoButton = -1;

    UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); setNeedsDisplay(); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); setNeedsDisplay(); }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Answers the new button's index.
    int addButtonWithTitle(std::string title);
    // Empty outside the buttons.
    std::optional<std::string> buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(int index) { cancelButtonIndex_ = index; }
    // The first button that is not the cancel button, or kNoButton.
    int firstOtherButtonIndex() const;

    UIAlertViewStyle alertViewStyle() const { return style_; }
    // Replaces the text fields with fresh ones for the style.
    void setAlertViewStyle(UIAlertViewStyle style);
    // A further field after the others, for a form that asks more than its
    // style does (a domain beside a login and a password).
    std::shared_ptr<UITextField> addTextField(bool secure);
    // Raises NSRangeException outside the fields of the style.
    std::shared_ptr<UITextField> textFieldAtIndex(int index) const;

    bool isVisible() const { return visible_; }
    // Nothing when already shown.
    void show();
    // Nothing when not shown.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // Shown alerts, the earliest first.
    static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
    // A user's press of a button: it arrives on the next turn of the main run
    // loop, and only while the alert is still shown. Raise NSRangeException
    // for a button the alert does not have.
    void tapButtonAtIndex(int index);
    void tapButtonWithTitle(const std::string& title);

    // How it looks: a dark blue box centred on the screen (its frame, set
    // when shown), or in what the keyboard leaves of it while the keyboard
    // is up or its fields will bring it up (moved as the keyboard comes and
    // goes, so that the whole alert shows); the title, the message, the text
    // fields and the buttons (two side by side, otherwise one under another).
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    // In the alert's coordinates; empty outside the buttons.
    CGRect buttonRectAtIndex(int index) const;
    // kNoButton when no button is at the point.
    int buttonIndexAtPoint(CGPoint point) const;

private:
    std::string title_;
    std::string message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelButtonIndex_ = kNoButton;
    UIAlertViewStyle style_ = UIAlertViewStyle::Default;
    std::vector<std::shared_ptr<UITextField>> textFields_;
    bool visible_ = false;

    void removeTextFields();
    void placeOnScreen();
    void followKeyboard(bool follow);
    void press(int index);
    CGFloat titleHeight() const;
    CGFloat messageHeight() const;
    CGFloat fieldsTop() const;
    CGFloat buttonsTop() const;
};

}  // namespace velora::platform::ui
