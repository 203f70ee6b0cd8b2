/*
 * Converts durations and holds the process's current clock in an atomic pointer, which starts at
 * the system clock.
 */
#include "platform/foundation/Clock.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/SystemClock.h"

namespace velora::platform {

Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

namespace {

// Never destroyed: threads still running at exit (the network thread) keep reading the clock.
SystemClock& systemClock() {
    static auto* clock = new SystemClock();
    return *clock;
}

std::atomic<Clock*>& currentClock() {
    static std::atomic<Clock*> clock{&systemClock()};
    return clock;
}

}  // namespace

// The acquire pairs with the release in install(), so a thread that sees a new clock sees it fully
// built.
Clock& Clock::current() { return *currentClock().load(std::memory_order_acquire); }

void Clock::install(std::shared_ptr<Clock> clock) {
    static std::mutex mutex;
    // Replaced clocks are kept, because other threads may still hold references from current().
    static auto* keptAlive = new std::vector<std::shared_ptr<Clock>>();
    std::lock_guard lock(mutex);
    if (clock) keptAlive->push_back(clock);
    currentClock().store(clock ? clock.get() : &systemClock(), std::memory_order_release);
}

}  // namespace velora::platform
