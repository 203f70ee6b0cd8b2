#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The animatable properties of a view, as animations take them over.
enum class AnimatedProperty { Geometry, Alpha, Transform, BackgroundColor };

// What a committed animation was: for tests that check how a screen moved.
struct AnimationRecord {
    std::string animationID;  // empty for a block animation
    double duration = 0;
    double delay = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurve::EaseInOut;
    std::vector<std::weak_ptr<UIView>> views;  // the views it changed, in order of first change
};

// A view's geometry and alpha as they show at a moment: the view's own
// values, or, where an animation moves one, its value along the way.
struct ViewPresentation {
    CGPoint center;
    CGRect bounds;
    CGAffineTransform transform;
    CGFloat alpha = 1;
};

// The view animations of the process: the begun (open) animations, the
// committed ones still running on the clock and a short history of the
// committed ones. UIView's animation calls land here. Main thread only.
//
// While the values change at once, what shows moves: from the value shown
// when the animation first changed it (the value along an earlier animation
// that it takes over) to the new value, along the animation's curve, over
// its duration after its delay. A change made outside any animation shows at
// once and stops what showed the property moving. Frame, bounds, centre,
// alpha and transform move; a background colour changes at once.
class ViewAnimations {
public:
    static constexpr double kDefaultDuration = 0.2;
    static constexpr std::size_t kHistoryLength = 128;

    static ViewAnimations& shared();

    void begin(std::string animationID, void* context);
    // Nothing without a begun animation.
    void commit();
    void setDuration(double seconds);
    void setDelay(double seconds);
    void setCurve(UIViewAnimationCurve curve);
    void setDelegate(std::weak_ptr<void> delegate);
    void setWillStart(UIView::AnimationWillStart callback);
    void setDidStop(UIView::AnimationDidStop callback);
    void setCompletion(UIView::Completion completion);

    // A property of `view` took a new value; the innermost begun animation,
    // if any, takes it over.
    void noteChange(UIView& view, AnimatedProperty property);
    // What the view shows enters from `offset` away (in its superview's
    // space) and comes to its place at an even pace over the duration: a
    // layer's push transition. It cuts short what moved the view's shown
    // transform; its model values stay as they are.
    void pushIn(UIView& view, CGPoint offset, double duration);
    // A view is going away: no animation refers to it any more.
    void forget(const UIView& view);

    // Committed animations, the oldest first.
    const std::deque<AnimationRecord>& history() const { return history_; }
    // Forgets every animation, begun or running, without calling anything,
    // and the history. For tests, between one and the next.
    void reset();
    // Committed animations whose completion has not run yet.
    std::size_t runningCount() const { return running_.size(); }

    // What the view shows at the clock's time now.
    ViewPresentation presentation(const UIView& view) const;
    // Whether some animation still moves what shows (its delay included).
    bool isMoving() const;
    // The views whose shown geometry or alpha an animation moves.
    std::vector<std::shared_ptr<UIView>> movingViews() const;

private:
    using Key = std::pair<const UIView*, AnimatedProperty>;
    struct Callbacks {
        void* context = nullptr;
        bool hasDelegate = false;
        std::weak_ptr<void> delegate;
        UIView::AnimationWillStart willStart;
        UIView::AnimationDidStop didStop;
        UIView::Completion completion;
    };
    struct Open {
        AnimationRecord record;
        Callbacks callbacks;
        std::vector<Key> changes;
        // What each changed property showed when first changed.
        std::map<Key, ViewPresentation> shownBefore;
    };
    // A property moving from what it showed to its new value.
    struct Motion {
        std::uint64_t animation = 0;
        std::weak_ptr<UIView> view;
        ViewPresentation from;
        ViewPresentation to;
        TimePoint start;
        Duration duration{};
        UIViewAnimationCurve curve = UIViewAnimationCurve::EaseInOut;
    };
    struct Running {
        std::string animationID;
        Callbacks callbacks;
        std::vector<Key> properties;
        bool interrupted = false;
        TimerRef timer;
    };

    std::vector<Open> open_;
    std::map<std::uint64_t, Running> running_;
    std::map<Key, std::uint64_t> owners_;
    std::map<Key, Motion> motions_;
    std::deque<AnimationRecord> history_;
    std::uint64_t lastId_ = 0;

    Open* innermost();
    void takeOver(std::uint64_t id, const Key& key);
    void schedule(std::uint64_t id, double afterSeconds, bool finished);
    void finish(std::uint64_t id, bool finished);
    void startMotions(std::uint64_t id, const Open& open);
};

}  // namespace velora::platform::ui
