#include "platform/ui/ViewAnimations.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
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
    if (!open) return;
    const Key key{&view, property};
    if (std::find(open->changes.begin(), open->changes.end(), key) != open->changes.end()) return;
    open->changes.push_back(key);
    const bool known = std::any_of(open->record.views.begin(), open->record.views.end(),
                                   [&](const std::weak_ptr<UIView>& seen) { return seen.lock().get() == &view; });
    if (!known) open->record.views.push_back(view.weak_from_this());
}

void ViewAnimations::forget(const UIView& view) {
    for (auto it = owners_.begin(); it != owners_.end();) {
        it = it->first.first == &view ? owners_.erase(it) : std::next(it);
    }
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
    for (const Key& key : open.changes) takeOver(id, key);

    const double delay = open.record.delay;
    if (running.callbacks.willStart) {
        Callbacks callbacks = running.callbacks;
        std::string animationID = running.animationID;
        RunLoop::main().performAfter(seconds(delay), [callbacks, animationID] {
            if (callbacks.hasDelegate && !callbacks.delegate.lock()) return;
            callbacks.willStart(animationID, callbacks.context);
        });
    }
    // Nothing to animate: the platform stops such an animation at once.
    schedule(id, open.changes.empty() ? 0 : delay + open.record.duration, true);

    history_.push_back(std::move(open.record));
    if (history_.size() > kHistoryLength) history_.pop_front();
}

void ViewAnimations::reset() {
    for (auto& [id, running] : running_) {
        if (running.timer) running.timer->invalidate();
    }
    running_.clear();
    owners_.clear();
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
            earlier.interrupted = true;
            if (earlier.properties.empty()) schedule(previous->first, 0, false);
        }
    }
    owners_[key] = id;
}

void ViewAnimations::schedule(std::uint64_t id, double afterSeconds, bool finished) {
    Running& running = running_.at(id);
    if (running.timer) running.timer->invalidate();
    running.timer = RunLoop::main().performAfter(seconds(afterSeconds), [this, id, finished] { finish(id, finished); });
}

void ViewAnimations::finish(std::uint64_t id, bool finished) {
    auto found = running_.find(id);
    if (found == running_.end()) return;
    Running running = std::move(found->second);
    running_.erase(found);
    for (const Key& key : running.properties) {
        auto owner = owners_.find(key);
        if (owner != owners_.end() && owner->second == id) owners_.erase(owner);
    }
    finished = finished && !running.interrupted;
    const Callbacks& callbacks = running.callbacks;
    if (callbacks.didStop && (!callbacks.hasDelegate || callbacks.delegate.lock())) {
        callbacks.didStop(running.animationID, finished, callbacks.context);
    }
    if (callbacks.completion) callbacks.completion(finished);
}

}  // namespace velora::platform::ui
