/*
 * Runs a function in a forked child and collects its text through a pipe. The child limits itself,
 * does the work, writes the result and exits; the parent reads until the pipe closes or time runs
 * out, then reaps the child. Success needs both signs: the end of the output and exit status 0,
 * since a crashed child closes the pipe too.
 */
#include "platform/net/ChildProcessCall.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr int kWorkFailedStatus = 1;
constexpr std::size_t kReadChunk = 4096;

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // A pipe may take part of the text: if 4096 of 10000 bytes go through, the next round
        // writes the remaining 5904.
        ssize_t count = write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Data and stack of this process as the kernel counts them against
// RLIMIT_DATA (a little more, by the stack), in bytes.
std::size_t dataInUse() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    statm >> size >> resident >> shared >> text >> library >> data;
    return data * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A child outliving its caller would go on with nobody waiting for it; the
// caller may already be gone before the request to kill it took hold.
bool diesWithParent(pid_t parent) {
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

bool limitData(std::size_t limit) {
    // The hard limit is lowered with the soft one, so an unprivileged child cannot raise it again.
    const rlimit bound{limit, limit};
    return setrlimit(RLIMIT_DATA, &bound) == 0;
}

bool exitedCleanly(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A child ended by a signal has not exited in this sense and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

ChildProcessCall::Result ChildProcessCall::run(const std::function<std::string()>& work, Duration timeLimit,
                                               std::size_t memoryAllowance) {
    const pid_t parent = getpid();
    // Measured before the fork, because the child starts with a copy of this data and the limit
    // covers its total, not just its growth.
    const std::size_t dataLimit = dataInUse() + memoryAllowance;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (child == 0) {
        close(fds[0]);
        runInChild(work, fds[1], parent, dataLimit);
    }
    // The read end reports the end only when no write end is open, so the parent's copy must go
    // before reading.
    close(fds[1]);
    Result result;
    result.outcome = collectOutput(fds[0], timeLimit, result.output);
    close(fds[0]);
    if (result.outcome == Outcome::TimedOut) kill(child, SIGKILL);
    // Waits after the output is read, not before: a child with more text than the pipe holds would
    // block in its write and never exit. A killed child is reaped here as well.
    bool clean = exitedCleanly(child);
    if (result.outcome == Outcome::Finished && !clean) result.outcome = Outcome::Failed;
    return result;
}

void ChildProcessCall::runInChild(const std::function<std::string()>& work, int outputFd, pid_t parent,
                                  std::size_t dataLimit) {
    // _exit: the parent's exit handlers and buffered output belong to the parent.
    if (!diesWithParent(parent) || !limitData(dataLimit)) _exit(kWorkFailedStatus);
    try {
        _exit(writeAll(outputFd, work()) ? 0 : kWorkFailedStatus);
    } catch (...) {
        // An exception, such as a failed allocation at the data limit, must not unwind into the
        // child's copy of the caller's stack.
        _exit(kWorkFailedStatus);
    }
}

ChildProcessCall::Outcome ChildProcessCall::collectOutput(int inputFd, Duration limit, std::string& output) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    char chunk[kReadChunk];
    for (;;) {
        // Recomputed from a fixed deadline each round, so signals and slow trickles of output do
        // not extend the limit. Less than a millisecond left counts as none.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Outcome::TimedOut;
        pollfd waiting{inputFd, POLLIN, 0};
        int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Outcome::Failed;
        if (ready == 0) return Outcome::TimedOut;
        ssize_t count = read(inputFd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return Outcome::Failed;
        // When the child closes its end, poll() wakes up as well and read() returns 0.
        if (count == 0) return Outcome::Finished;
        output.append(chunk, static_cast<std::size_t>(count));
    }
}

}  // namespace velora::platform::net
