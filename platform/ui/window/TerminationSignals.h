#pragma once

#include <signal.h>

#include <atomic>
#include <functional>

#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// SIGINT and SIGTERM, taken while this lives, call `onSignal` on the main
// run loop. The handler only writes a byte into a pipe that the loop
// watches: whatever the signal leads to runs there, never in the handler.
// The signals' former handling comes back when this goes. One at a time;
// main thread only.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM};
    static inline std::atomic<int> writeEnd_{-1};

    static void caught(int signal);
    void drain();

    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1};
    int watch_ = -1;
    struct sigaction previous_[2] = {};
};

}  // namespace velora::platform::ui::window
