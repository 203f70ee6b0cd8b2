#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class KeyboardWindow;
class UIResponder;
class UIView;

// The on-screen keyboard of the landscape tablet: 352 points high across the
// bottom of the screen, drawn by a KeyboardWindow above the application. It
// shows while the first responder takes text (UIKeyInput) and hides when
// none does, unless the screen presented as a form sheet that held the
// responder disables automatic keyboard dismissal.
//
// Showing posts "UIKeyboardWillShowNotification" at once and
// "UIKeyboardDidShowNotification" when its 0.25 s slide has passed on the
// run loop's clock; hiding posts the two hide notifications the same way. A
// slide cut short by the opposite one posts no did-notification. Each carries
// the begin and end frames (RectValue, screen coordinates), the duration and
// the curve under the platform's user-information keys. A change of height
// while shown posts will-show at once and did-show after the slide, from the
// old frame to the new one. Main thread only.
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
    CGFloat height() const { return height_; }
    // Grows or shrinks the keyboard (an input method's candidates, say).
    void setHeight(CGFloat height);
    // Where the keyboard stands while shown, in the screen's coordinates.
    CGRect shownFrame() const;
    // Just below the screen.
    CGRect hiddenFrame() const;
    // The drawn keyboard; null until the keyboard first shows.
    const std::shared_ptr<KeyboardWindow>& window() const { return window_; }

    // Called when the first responder changes: shows or hides the keyboard.
    // `resigned` is the responder that just gave up being first, if any.
    void followFirstResponder(UIResponder* resigned = nullptr);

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

    // Whether the keyboard stays up as `resigned` gives up being first
    // responder: the form sheets of the controllers above (ModalPresentation),
    // which the keyboard does not know, may keep it.
    using KeptBy = std::function<bool(const UIView& resigned)>;
    static void setKeptBy(KeptBy keeps);

private:
    UIKeyboard() = default;

    void slide(bool show);
    void post(const char* will, const char* did, CGRect from, CGRect to);
    void moveWindow(CGRect to, bool hideAfter);
    static KeptBy& keptBy();
    static bool kept(UIResponder* resigned);

    bool visible_ = false;
    CGFloat height_ = kHeight;
    TimerRef pendingDidNotification_;
    std::shared_ptr<KeyboardWindow> window_;
};

}  // namespace velora::platform::ui
