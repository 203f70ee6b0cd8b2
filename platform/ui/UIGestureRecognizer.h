#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIView;
class UIEvent;
class UIGestureRecognizer;

enum class UIGestureRecognizerState {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,  // also "recognised", for a gesture that is over at once (a tap)
    Cancelled = 4,
    Failed = 5,
};

// What a recogniser asks of its delegate; every operation is optional.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;

    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& /*recognizer*/) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& /*recognizer*/, const UITouch& /*touch*/) {
        return true;
    }
};

// Watches the touches that land on its view (or on the view's descendants)
// and turns them into a gesture with states. Its actions run on the main
// thread for Began, Changed, Ended (recognised) and, after a begun gesture,
// Cancelled; never for Failed. Once recognised or begun, the gesture takes
// its touches: their view is told touchesCancelled (unless
// cancelsTouchesInView is off) and the other recognisers of those touches
// fail. A finished gesture is back to Possible when the next touch begins,
// so its last state can be read after the finger lifts.
//
// Recognisers live in std::shared_ptr; their view holds them. Targets and the
// delegate are not owned: an action whose target is gone is skipped. Main
// thread only.
class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = std::function<void(UIGestureRecognizer& recognizer)>;

    UIGestureRecognizer() = default;
    UIGestureRecognizer(std::weak_ptr<void> target, Action action);
    virtual ~UIGestureRecognizer() = default;
    UIGestureRecognizer(const UIGestureRecognizer&) = delete;
    UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;

    void addTarget(std::weak_ptr<void> target, Action action);
    // Removes every action of the target.
    void removeTarget(const void* target);

    UIGestureRecognizerState state() const { return state_; }
    std::shared_ptr<UIView> view() const;
    // The view without taking a reference; null when detached.
    UIView* attachedView() const { return view_; }
    bool isEnabled() const { return enabled_; }
    // Off cancels a gesture under way.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIGestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Where the gesture is: the centre of its touches, in the view's
    // coordinates (the window's for a null view).
    CGPoint locationInView(const UIView* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // The platform's side.
    // The view keeps this pointer valid: it detaches its recognisers when it goes.
    void attachTo(UIView* view) { view_ = view; }
    void touchesBegan(const UITouches& touches, const UIEvent& event);
    void touchesMoved(const UITouches& touches, const UIEvent& event);
    void touchesEnded(const UITouches& touches, const UIEvent& event);
    void touchesCancelled(const UITouches& touches, const UIEvent& event);
    // Another recogniser took the touches of this one's gesture.
    void failForOther();

protected:
    // The gesture logic of a kind of recogniser, given the touches of this
    // step that it tracks.
    virtual void began(const UITouches& touches) = 0;
    virtual void moved(const UITouches& touches) = 0;
    virtual void ended(const UITouches& touches) = 0;
    virtual void cancelled(const UITouches& touches);
    // Forget the gesture under way (stop timers).
    virtual void reset() {}

    // Moves the gesture on. Beginning or recognising asks the delegate and
    // the touched view first; a refusal fails the gesture.
    void setState(UIGestureRecognizerState state);
    bool isTracking() const {
        return state_ == UIGestureRecognizerState::Possible || state_ == UIGestureRecognizerState::Began ||
               state_ == UIGestureRecognizerState::Changed;
    }
    const UITouches& touches() const { return touches_; }
    std::size_t touchesDown() const;

private:
    struct TargetAction {
        std::weak_ptr<void> target;
        Action action;
    };
    std::vector<TargetAction> targetActions_;
    UIView* view_ = nullptr;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    UITouches touches_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;

    bool mayBegin();
    void takeTouches();
    void sendActions();
};

}  // namespace velora::platform::ui
