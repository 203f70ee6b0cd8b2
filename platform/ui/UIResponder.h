#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UITouch;
class UIEvent;
using UITouches = std::vector<std::shared_ptr<UITouch>>;

// An object that takes part in event handling: views (and the controllers
// that a later layer adds). Touches a responder does not handle go on to its
// next responder. One responder at a time is the first responder: the one
// that typed text reaches (UIKeyboard).
//
// Responders live in std::shared_ptr. Main thread only.
class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    virtual ~UIResponder() = default;

    // Null at the end of the chain. Valid for the duration of the call.
    virtual UIResponder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Answers whether this responder is now the first responder. The former
    // first responder is asked to resign first and may refuse, and so keep it.
    virtual bool becomeFirstResponder();
    // Answers false when the responder refuses; true also when it was not
    // the first responder.
    virtual bool resignFirstResponder();
    // Ends the status without asking whether the responder may resign.
    void forceResignFirstResponder();
    bool isFirstResponder() const;
    // The first responder, or null.
    static std::shared_ptr<UIResponder> currentFirstResponder();
    // Called after each change of the first responder, with the responder
    // that just gave it up when none took its place: set by the keyboard of
    // the text views above (UIKeyboard), which responders do not know.
    using FirstResponderFollower = std::function<void(UIResponder* resigned)>;
    static void setFirstResponderFollower(FirstResponderFollower follower);

    // Each passes the touches on to the next responder.
    virtual void touchesBegan(const UITouches& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouches& touches, const UIEvent& event);
    virtual void touchesEnded(const UITouches& touches, const UIEvent& event);
    virtual void touchesCancelled(const UITouches& touches, const UIEvent& event);

protected:
    // Hooks for responders that do something when they gain or lose the
    // first-responder status (text input raises the keyboard).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace velora::platform::ui
