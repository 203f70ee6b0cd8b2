#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

namespace velora::platform {

// The timers of one run loop, in a binary heap on (fire time, order of
// scheduling): the next timer due is found without walking the others, and
// timers due at the same moment fire in the order they were scheduled. A
// timer invalidated from any thread counts itself, and the next take or look
// sweeps it out, so that what its action holds is released promptly. Not
// locked: the run loop calls it under its own lock.
class TimerQueue {
public:
    using Modes = std::vector<std::string>;
    using ModeTest = std::function<bool(const Modes&)>;
    struct Scheduled {
        TimePoint fireTime;
        TimerRef timer;
        Modes modes;
    };

    TimerQueue();

    void schedule(TimePoint fireTime, TimerRef timer, Modes modes);
    // The valid timers due by `now` whose modes `accepts`, earliest first,
    // taken out of the queue.
    std::vector<Scheduled> takeDue(TimePoint now, const ModeTest& accepts);
    // When the earliest valid timer whose modes `accepts` is due.
    std::optional<TimePoint> nextFireTime(const ModeTest& accepts);
    std::size_t size() const { return heap_.size(); }

private:
    struct Entry {
        Scheduled scheduled;
        std::uint64_t order;
    };

    std::vector<Entry> heap_;
    std::uint64_t nextOrder_ = 0;
    std::shared_ptr<std::atomic<std::size_t>> invalidations_;

    static bool firesLater(const Entry& first, const Entry& second);
    void push(Entry entry);
    Entry pop();
    void sweepInvalidated();
};

}  // namespace velora::platform
