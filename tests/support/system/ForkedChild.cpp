/*
 * Runs a body in a forked child and watches it from the parent until it ends, the caller has seen
 * enough, or a minute passes. A child still running is killed and reaped. The result is the raw
 * wait status, to be read with WIFEXITED and its kin.
 */
#include "support/system/ForkedChild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace velora::testsupport {

namespace {

constexpr auto kStalled = std::chrono::seconds(60);
constexpr int kAttempts = 3;

}  // namespace

int ForkedChild::run(const std::function<void()>& body, const std::function<bool()>& seenEnough,
                     const std::function<bool()>& untouched) {
    for (int attempt = 1;; ++attempt) {
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return 0;
        }
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            body();
            ::_exit(0);
        }
        const auto deadline = std::chrono::steady_clock::now() + kStalled;
        int status = 0;
        bool ended = false;
        while (!ended && !seenEnough() && std::chrono::steady_clock::now() < deadline) {
            // With WNOHANG the call returns 0 while the child runs and its pid once it has ended.
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, because the condition may have come true just as the deadline passed.
        const bool stalled = !ended && !seenEnough();
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        if (!stalled) return status;
        // A new attempt is made only if the stalled child left nothing behind, as `untouched`
        // tells.
        if (attempt == kAttempts || !untouched()) {
            ADD_FAILURE() << "the child stalled " << attempt << " times";
            return status;
        }
    }
}

}  // namespace velora::testsupport
