/*
 * Turns a termination signal into two wake-ups: a pipe byte that the main run loop drains to call
 * the callback, and a semaphore post that starts the watchdog thread's countdown. Destroying the
 * object within the grace cancels the countdown; otherwise the watchdog raises the signal again
 * under its default action. Setup makes both receivers ready before the handlers go in, and
 * teardown takes the handlers out first.
 */
#include "platform/ui/window/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the pipe's end");

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    assertMainThread();
    assert(writeEnd_.load() < 0 && "one at a time");
    // On failure watch_ stays -1 and the signals keep their former handling; the destructor then
    // has nothing to undo.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    sem_init(&caught_, 0, 0);
    watchdog_ = std::thread([this] { watch(); });
    writeEnd_ = pipe_[1];
    watch_ = RunLoop::main().watch(pipe_[0], POLLIN, [this](short) { drain(); });
    struct sigaction action {};
    action.sa_handler = caught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
    if (watch_ < 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    writeEnd_ = -1;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // Without a signal the watchdog still sleeps in sem_wait; this post lets it see stopping_ and
    // return, or join() would hang.
    sem_post(&caught_);
    watchdog_.join();
    sem_destroy(&caught_);
    RunLoop::main().unwatch(watch_);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::caught(int signal) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a signal not yet served: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd_.load(), &byte, 1);
    // Stored before the post, since the watchdog reads it once sem_wait returns.
    caughtSignal_ = signal;
    sem_post(&caught_);
    errno = savedErrno;
}

void TerminationSignals::drain() {
    char bytes[64];
    bool signalled = false;
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) signalled = true;
    // Two signals before the loop wakes leave two bytes but make one call.
    if (signalled && onSignal_) onSignal_();
}

void TerminationSignals::watch() {
    while (sem_wait(&caught_) != 0) {
    }
    std::unique_lock lock(mutex_);
    if (stopped_.wait_for(lock, kGrace, [this] { return stopping_; })) return;
    const int signal = caughtSignal_.load();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    ::kill(::getpid(), signal);
}

}  // namespace velora::platform::ui::window
