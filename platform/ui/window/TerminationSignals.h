#pragma once

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// SIGINT and SIGTERM, taken while this lives, call `onSignal` on the main
// run loop. The handler only writes a byte into a pipe that the loop
// watches: whatever the signal leads to runs there, never in the handler.
// A signal that has not ended the process within kGrace, its main thread
// held by long work, ends it as the signal does by default. The signals'
// former handling comes back when this goes. One at a time; main thread only.
class TerminationSignals {
public:
    static constexpr std::chrono::milliseconds kGrace{800};

    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM};
    static inline std::atomic<int> writeEnd_{-1};
    static inline std::atomic<int> caughtSignal_{0};
    // Posted by the handler (sem_post may be called there) for the watchdog.
    static inline sem_t caught_;

    static void caught(int signal);
    void drain();
    // The watchdog's thread: after a signal, the grace, then the default.
    void watch();

    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1};
    int watch_ = -1;
    struct sigaction previous_[2] = {};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread watchdog_;
};

}  // namespace velora::platform::ui::window
