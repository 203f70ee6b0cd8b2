/*
 * Keeps timers in a heap vector with the earliest firing at the front. Scheduling pushes an entry
 * with a rising order number and gives a new timer the queue's shared invalidation count; taking
 * and looking both sweep first when that count is not zero, then judge entries by the caller's
 * mode test. The heap order must hold between calls, so an edit of the vector itself has to
 * rebuild it.
 */
#include "platform/foundation/TimerQueue.h"

#include <algorithm>

namespace velora::platform {

TimerQueue::TimerQueue() : invalidations_(std::make_shared<std::atomic<std::size_t>>(0)) {}

bool TimerQueue::firesLater(const Entry& first, const Entry& second) {
    // Serves as the heap's less-than: the later entry ranks lower, which puts the earliest in
    // front.
    if (first.scheduled.fireTime != second.scheduled.fireTime) {
        return first.scheduled.fireTime > second.scheduled.fireTime;
    }
    return first.order > second.order;
}

void TimerQueue::push(Entry entry) {
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), firesLater);
}

TimerQueue::Entry TimerQueue::pop() {
    std::pop_heap(heap_.begin(), heap_.end(), firesLater);
    Entry entry = std::move(heap_.back());
    heap_.pop_back();
    return entry;
}

void TimerQueue::schedule(TimePoint fireTime, TimerRef timer, Modes modes) {
    // Set once, before the timer is handed out, so no other thread sees it change.
    if (!timer->invalidations_) timer->invalidations_ = invalidations_;
    push({{fireTime, std::move(timer), std::move(modes)}, nextOrder_++});
}

void TimerQueue::sweepInvalidated() {
    // Zeroed before the scan, so a timer invalidated during it is counted for the next sweep.
    if (invalidations_->exchange(0) == 0) return;
    std::erase_if(heap_, [](const Entry& entry) { return !entry.scheduled.timer->isValid(); });
    std::make_heap(heap_.begin(), heap_.end(), firesLater);
}

std::vector<TimerQueue::Scheduled> TimerQueue::takeDue(TimePoint now, const ModeTest& accepts) {
    sweepInvalidated();
    std::vector<Scheduled> due;
    std::vector<Entry> otherModes;
    while (!heap_.empty() && heap_.front().scheduled.fireTime <= now) {
        Entry entry = pop();
        // Another thread may have invalidated it since the sweep.
        if (!entry.scheduled.timer->isValid()) continue;
        if (accepts(entry.scheduled.modes)) {
            due.push_back(std::move(entry.scheduled));
        } else {
            // Held back until the loop ends, since pushed at once it would come straight up again;
            // its order number stays.
            otherModes.push_back(std::move(entry));
        }
    }
    for (Entry& entry : otherModes) push(std::move(entry));
    return due;
}

std::optional<TimePoint> TimerQueue::nextFireTime(const ModeTest& accepts) {
    sweepInvalidated();
    if (heap_.empty()) return std::nullopt;
    if (accepts(heap_.front().scheduled.modes)) return heap_.front().scheduled.fireTime;
    // The earliest timer is for another mode: rare enough to look at them all.
    std::optional<TimePoint> earliest;
    for (const Entry& entry : heap_) {
        if (!accepts(entry.scheduled.modes)) continue;
        if (!earliest || entry.scheduled.fireTime < *earliest) earliest = entry.scheduled.fireTime;
    }
    return earliest;
}

}  // namespace velora::platform
