/*
 * Tracks view animations from begin to their last callback and works out what shows in between.
 * Begun blocks form a stack; noteChange adds each changed property, with what showed before, to
 * the innermost one. commit turns that block into a running animation with its own id, takes its
 * properties over from earlier animations, stores a motion for each visible change and sets a
 * timer that ends in finish. The views already hold their final values, so presentation lays the
 * motions over them at the clock's current time. Keys hold plain view pointers, so forget must run
 * before a view is gone.
 */
#include "platform/ui/ViewAnimations.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationCurve.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

ViewAnimations& ViewAnimations::shared() {
    static auto* animations = new ViewAnimations();  // lives until exit: timers refer to it
    return *animations;
}

ViewAnimations::Open* ViewAnimations::innermost() { return open_.empty() ? nullptr : &open_.back(); }

void ViewAnimations::begin(std::string animationID, void* context) {
    assertMainThread();
    Open open;
    open.record.animationID = std::move(animationID);
    open.record.duration = kDefaultDuration;
    open.callbacks.context = context;
    open_.push_back(std::move(open));
}

void ViewAnimations::setDuration(double seconds) {
    // With no block begun the setting is dropped; the other setters do the same.
    if (Open* open = innermost()) open->record.duration = seconds;
}

void ViewAnimations::setDelay(double seconds) {
    if (Open* open = innermost()) open->record.delay = seconds;
}

void ViewAnimations::setCurve(UIViewAnimationCurve curve) {
    if (Open* open = innermost()) open->record.curve = curve;
}

void ViewAnimations::setDelegate(std::weak_ptr<void> delegate) {
    if (Open* open = innermost()) {
        // An expired weak_ptr looks the same as one that was not set. The flag tells them apart,
        // so callbacks without a delegate still run.
        open->callbacks.hasDelegate = true;
        open->callbacks.delegate = std::move(delegate);
    }
}

void ViewAnimations::setWillStart(UIView::AnimationWillStart callback) {
    if (Open* open = innermost()) open->callbacks.willStart = std::move(callback);
}

void ViewAnimations::setDidStop(UIView::AnimationDidStop callback) {
    if (Open* open = innermost()) open->callbacks.didStop = std::move(callback);
}

void ViewAnimations::setCompletion(UIView::Completion completion) {
    if (Open* open = innermost()) open->callbacks.completion = std::move(completion);
}

void ViewAnimations::noteChange(UIView& view, AnimatedProperty property) {
    Open* open = innermost();
    const Key key{&view, property};
    if (!open) {
        // A change outside a block shows at once, so the motion must go. The animation that owned
        // the property keeps its timer and callbacks.
        if (!motions_.empty()) motions_.erase(key);
        return;
    }
    // The first change in a block fixes the starting point: alpha going 1, 0.5, 0 in one block
    // keeps 1 here, and commit reads the final 0.
    if (std::find(open->changes.begin(), open->changes.end(), key) != open->changes.end()) return;
    open->changes.push_back(key);
    // Takes what shows, not the set value, so a view caught at alpha 0.5 in mid-fade goes on from
    // 0.5 without a jump. The call must therefore come before the view takes its new value.
    open->shownBefore[key] = presentation(view);
    const bool known = std::any_of(open->record.views.begin(), open->record.views.end(),
                                   [&](const std::weak_ptr<UIView>& seen) { return seen.lock().get() == &view; });
    if (!known) open->record.views.push_back(view.weak_from_this());
}

void ViewAnimations::pushIn(UIView& view, CGPoint offset, double duration) {
    constexpr auto curve = UIViewAnimationCurve::Linear;
    assertMainThread();
    const Key key{&view, AnimatedProperty::Transform};
    const std::uint64_t id = ++lastId_;
    // The entry must exist before schedule, which looks it up with at().
    running_[id].properties = {key};
    takeOver(id, key);
    ViewPresentation to = presentation(view);
    to.transform = view.transform();
    ViewPresentation from = to;
    // The view's own transform is left alone; just the shown one is shifted. With an offset x of
    // 320, tx starts 320 above its set value and ends on it.
    from.transform.tx += offset.x;
    from.transform.ty += offset.y;
    if (duration > 0) {
        motions_[key] = Motion{id, view.weak_from_this(), from, to, Clock::current().now(), seconds(duration), curve};
    } else {
        motions_.erase(key);
    }
    // No callbacks are set on this entry, so its finish merely clears up.
    schedule(id, std::max(duration, 0.0), true);
    history_.push_back({"", duration, 0, curve, {view.weak_from_this()}});
    if (history_.size() > kHistoryLength) history_.pop_front();
}

void ViewAnimations::forget(const UIView& view) {
    for (auto it = owners_.begin(); it != owners_.end();) {
        it = it->first.first == &view ? owners_.erase(it) : std::next(it);
    }
    std::erase_if(motions_, [&](const auto& entry) { return entry.first.first == &view; });
    // startMotions reads the view behind each of these keys, so a key left here would lead it to a
    // destroyed view.
    for (Open& open : open_) std::erase_if(open.changes, [&](const Key& key) { return key.first == &view; });
}

void ViewAnimations::commit() {
    assertMainThread();
    if (open_.empty()) return;
    Open open = std::move(open_.back());
    open_.pop_back();

    const std::uint64_t id = ++lastId_;
    Running& running = running_[id];
    running.animationID = open.record.animationID;
    running.callbacks = std::move(open.callbacks);
    running.properties = open.changes;
    // Ownership passes before the motions are replaced; an earlier animation that loses its last
    // property is due to stop on the loop.
    for (const Key& key : open.changes) takeOver(id, key);
    startMotions(id, open);

    // With a delay of 0.1 and a duration of 0.2, will-start is due after 0.1 s and the stop after
    // 0.3 s.
    const double delay = open.record.delay;
    if (running.callbacks.willStart) {
        // The timer gets copies because the running entry may be finished and erased before the
        // delay is over.
        Callbacks callbacks = running.callbacks;
        std::string animationID = running.animationID;
        RunLoop::main().performAfter(seconds(delay), [callbacks, animationID] {
            if (callbacks.hasDelegate && !callbacks.delegate.lock()) return;
            callbacks.willStart(animationID, callbacks.context);
        });
    }
    // Nothing to animate: the platform stops such an animation at once.
    schedule(id, open.changes.empty() ? 0 : delay + open.record.duration, true);

    // Moved last, since the steps above still read the record.
    history_.push_back(std::move(open.record));
    if (history_.size() > kHistoryLength) history_.pop_front();
}

void ViewAnimations::reset() {
    // lastId_ is not set back, so an old id cannot match an animation begun after the reset.
    for (auto& [id, running] : running_) {
        if (running.timer) running.timer->invalidate();
    }
    running_.clear();
    owners_.clear();
    motions_.clear();
    open_.clear();
    history_.clear();
}

void ViewAnimations::takeOver(std::uint64_t id, const Key& key) {
    auto owner = owners_.find(key);
    if (owner != owners_.end() && owner->second != id) {
        auto previous = running_.find(owner->second);
        if (previous != running_.end()) {
            Running& earlier = previous->second;
            std::erase(earlier.properties, key);
            // Losing one property is enough to report "not finished". An animation that still has
            // others runs to its planned time; one left with none stops on the next turn.
            earlier.interrupted = true;
            if (earlier.properties.empty()) schedule(previous->first, 0, false);
        }
    }
    owners_[key] = id;
}

void ViewAnimations::schedule(std::uint64_t id, double afterSeconds, bool finished) {
    Running& running = running_.at(id);
    // An animation has one stop timer, so an early stop replaces the planned one.
    if (running.timer) running.timer->invalidate();
    running.timer = RunLoop::main().performAfter(seconds(afterSeconds), [this, id, finished] { finish(id, finished); });
}

void ViewAnimations::finish(std::uint64_t id, bool finished) {
    auto found = running_.find(id);
    if (found == running_.end()) return;
    // Taken out of the map before the callbacks run, so they may begin, commit or reset animations
    // without touching this entry.
    Running running = std::move(found->second);
    running_.erase(found);
    // Matches by id: a motion that a later animation has put under the same key stays.
    std::erase_if(motions_, [id](const auto& entry) { return entry.second.animation == id; });
    for (const Key& key : running.properties) {
        auto owner = owners_.find(key);
        if (owner != owners_.end() && owner->second == id) owners_.erase(owner);
    }
    finished = finished && !running.interrupted;
    const Callbacks& callbacks = running.callbacks;
    if (callbacks.didStop && (!callbacks.hasDelegate || callbacks.delegate.lock())) {
        callbacks.didStop(running.animationID, finished, callbacks.context);
    }
    // Unlike did-stop, the completion does not depend on a delegate.
    if (callbacks.completion) callbacks.completion(finished);
}

namespace {

CGFloat between(CGFloat from, CGFloat to, double progress) { return from + (to - from) * progress; }

CGPoint between(CGPoint from, CGPoint to, double progress) {
    return {between(from.x, to.x, progress), between(from.y, to.y, progress)};
}

// Whether what shows of the property differs between the two.
bool differs(AnimatedProperty property, const ViewPresentation& a, const ViewPresentation& b) {
    // A background colour has no motion: its change shows at once, yet still counts as a change
    // and keeps the animation running for its full time.
    switch (property) {
        case AnimatedProperty::Geometry: return a.center != b.center || a.bounds != b.bounds;
        case AnimatedProperty::Alpha: return a.alpha != b.alpha;
        case AnimatedProperty::Transform: return a.transform != b.transform;
        case AnimatedProperty::BackgroundColor: return false;
    }
    return false;
}

ViewPresentation modelOf(const UIView& view) { return {view.center(), view.bounds(), view.transform(), view.alpha()}; }

}  // namespace

void ViewAnimations::startMotions(std::uint64_t id, const Open& open) {
    // The delay is part of the start time, and until then presentation stays at the motion's first
    // value.
    const TimePoint start = Clock::current().now() + seconds(open.record.delay);
    for (const Key& key : open.changes) {
        const ViewPresentation to = modelOf(*key.first);
        const ViewPresentation& from = open.shownBefore.at(key);
        // An older motion under this key would go on hiding the view's set value, so it is erased
        // even when no new one starts.
        if (!differs(key.second, from, to) || open.record.duration <= 0) {
            motions_.erase(key);
            continue;
        }
        motions_[key] = Motion{id, const_cast<UIView*>(key.first)->weak_from_this(), from, to, start,
                               seconds(open.record.duration), open.record.curve};
    }
}

ViewPresentation ViewAnimations::presentation(const UIView& view) const {
    ViewPresentation shown = modelOf(view);
    if (motions_.empty()) return shown;
    const TimePoint now = Clock::current().now();
    for (AnimatedProperty property : {AnimatedProperty::Geometry, AnimatedProperty::Alpha, AnimatedProperty::Transform}) {
        auto found = motions_.find({&view, property});
        if (found == motions_.end()) continue;
        const Motion& motion = found->second;
        // A motion starting at 2.0 s and lasting 0.4 s gives 0.25 at 2.1 s. The divisor is above
        // zero because motions are stored just for positive durations.
        const double time = now <= motion.start ? 0 : toSeconds(now - motion.start) / toSeconds(motion.duration);
        const double progress = AnimationCurve::progress(motion.curve, time);
        const ViewPresentation& from = motion.from;
        const ViewPresentation& to = motion.to;
        switch (property) {
            case AnimatedProperty::Geometry:
                shown.center = between(from.center, to.center, progress);
                shown.bounds = {between(from.bounds.origin, to.bounds.origin, progress),
                                {between(from.bounds.size.width, to.bounds.size.width, progress),
                                 between(from.bounds.size.height, to.bounds.size.height, progress)}};
                break;
            case AnimatedProperty::Alpha: shown.alpha = between(from.alpha, to.alpha, progress); break;
            case AnimatedProperty::Transform:
                // The six entries are blended one by one, so a scale from 1 to 2 shows 1.5 at
                // progress 0.5, while a rotation is not followed as an angle.
                shown.transform = {between(from.transform.a, to.transform.a, progress),
                                   between(from.transform.b, to.transform.b, progress),
                                   between(from.transform.c, to.transform.c, progress),
                                   between(from.transform.d, to.transform.d, progress),
                                   between(from.transform.tx, to.transform.tx, progress),
                                   between(from.transform.ty, to.transform.ty, progress)};
                break;
            case AnimatedProperty::BackgroundColor: break;
        }
    }
    return shown;
}

bool ViewAnimations::isMoving() const {
    const TimePoint now = Clock::current().now();
    // The end time is checked because a motion stays in the map until its timer has run finish.
    return std::any_of(motions_.begin(), motions_.end(),
                       [now](const auto& entry) { return now < entry.second.start + entry.second.duration; });
}

std::vector<std::shared_ptr<UIView>> ViewAnimations::movingViews() const {
    std::vector<std::shared_ptr<UIView>> views;
    for (const auto& [key, motion] : motions_) {
        auto view = motion.view.lock();
        // A view with several moving properties is listed once, and one that no longer exists is
        // left out.
        if (view && std::find(views.begin(), views.end(), view) == views.end()) views.push_back(std::move(view));
    }
    return views;
}

}  // namespace velora::platform::ui
