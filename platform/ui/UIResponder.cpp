/*
 * Keeps track of the single first responder and passes unhandled touches along the responder
 * chain. The status lives in one weak slot shared by all responders. Taking it over asks the
 * holder, empties the slot, runs the holder's hook, then fills the slot and runs the new one's;
 * the follower hears of it last.
 */
#include "platform/ui/UIResponder.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

std::weak_ptr<UIResponder>& firstResponderSlot() {
    static std::weak_ptr<UIResponder> slot;
    return slot;
}

UIResponder::FirstResponderFollower& firstResponderFollower() {
    static auto* follower = new UIResponder::FirstResponderFollower();  // lives until exit
    return *follower;
}

void tellFollower(UIResponder* resigned) {
    // Calling an empty std::function would throw, so nothing is called until a follower is set.
    if (firstResponderFollower()) firstResponderFollower()(resigned);
}

}  // namespace

void UIResponder::setFirstResponderFollower(FirstResponderFollower follower) {
    firstResponderFollower() = std::move(follower);
}

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponderSlot().lock(); }

bool UIResponder::isFirstResponder() const { return currentFirstResponder().get() == this; }

bool UIResponder::becomeFirstResponder() {
    assertMainThread();
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (std::shared_ptr<UIResponder> current = currentFirstResponder()) {
        if (!current->canResignFirstResponder()) return false;
        // Emptied before the hook, so the old responder no longer counts as first while its hook
        // runs.
        firstResponderSlot().reset();
        current->didResignFirstResponder();
    }
    // A weak reference: being first responder does not keep an object alive, and once it dies the
    // slot reads as null.
    firstResponderSlot() = weak_from_this();
    didBecomeFirstResponder();
    // Null says that the status was handed over, not dropped, so the follower gets one call per
    // handover.
    tellFollower(nullptr);
    return true;
}

bool UIResponder::resignFirstResponder() {
    assertMainThread();
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    forceResignFirstResponder();
    return true;
}

void UIResponder::forceResignFirstResponder() {
    assertMainThread();
    if (!isFirstResponder()) return;
    // Held so that a responder whose last owner lets go in its hook stays valid.
    std::shared_ptr<UIResponder> self = shared_from_this();
    firstResponderSlot().reset();
    didResignFirstResponder();
    tellFollower(this);
}

void UIResponder::touchesBegan(const UITouches& touches, const UIEvent& event) {
    if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouches& touches, const UIEvent& event) {
    if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouches& touches, const UIEvent& event) {
    if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouches& touches, const UIEvent& event) {
    if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}

}  // namespace velora::platform::ui
