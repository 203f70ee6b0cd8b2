#pragma once

#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The on-screen keyboard of the landscape tablet: 352 points high across the
// bottom of the screen. It shows while the first responder takes text
// (UIKeyInput) and hides when none does.
//
// Showing posts "UIKeyboardWillShowNotification" at once and
// "UIKeyboardDidShowNotification" when its 0.25 s slide has passed on the
// run loop's clock; hiding posts the two hide notifications the same way. A
// slide cut short by the opposite one posts no did-notification. Each carries
// the begin and end frames (RectValue, screen coordinates), the duration and
// the curve under the platform's user-information keys. Main thread only.
class UIKeyboard {
public:
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* kFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* kAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
    static constexpr CGFloat kHeight = 352;
    static constexpr double kAnimationDuration = 0.25;

    static UIKeyboard& shared();

    bool isVisible() const { return visible_; }
    // Where the keyboard stands while shown, in the screen's coordinates.
    static CGRect shownFrame();
    // Just below the screen.
    static CGRect hiddenFrame();

    // Called when the first responder changes: shows or hides the keyboard.
    void followFirstResponder();

    // A user's keys, sent to the first responder; each answers false when no
    // responder takes text. Text is typed one character (code point) at a time.
    bool typeText(const std::string& text);
    bool pressReturn();
    bool pressDelete();

    // A desktop keyboard's other keys. Caret keys, forward Delete and the
    // editing commands go to the first responder when it is a text input
    // (UITextInput); Tab makes the next text input of the key window (in
    // reading order, round to the first) the first responder; Escape has the
    // first responder resign. Each answers false when no responder takes it.
    enum class Key { Left, Right, Up, Down, Home, End, Tab, Escape, ForwardDelete, SelectAll, Copy, Cut, Paste };
    bool pressKey(Key key);
    // An input method's composition, shown marked in the first responder
    // (UITextInput); empty text ends it.
    bool setMarkedText(const std::string& text);
    // Text put in as one change, in place of the marked text: what an input
    // method commits.
    bool insertText(const std::string& text);

    // Hidden at once, without notifications. For tests.
    void reset();

private:
    UIKeyboard() = default;

    void slide(bool show);

    bool visible_ = false;
    TimerRef pendingDidNotification_;
};

}  // namespace velora::platform::ui
