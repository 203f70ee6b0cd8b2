#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"

namespace velora::platform {

// A program run as a child process with an argument vector, never through
// a shell, in a process group of its own (so that killing it also ends the
// processes it started), its output discarded. The caller waits for it
// within a limit of real time and may kill it from another thread meanwhile.
// The process is killed and reaped at the latest when this goes.
class ChildProcess {
public:
    enum class Outcome { Exited, TimedOut, Killed };
    struct Result {
        Outcome outcome = Outcome::Killed;
        // The exit status when it Exited; -1 when a signal ended it.
        int exitStatus = -1;
    };

    // None when it cannot start. `program` is a name looked up on PATH or a
    // path with a slash.
    static std::unique_ptr<ChildProcess> start(const std::string& program, const std::vector<std::string>& arguments);
    // With these variables set in its environment over this process's.
    static std::unique_ptr<ChildProcess> start(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::map<std::string, std::string>& environment);
    // Runs in the child before it becomes the program, so that what it
    // changes holds for the program: async-signal-safe calls only (system
    // calls; no allocation, no locks). False ends the child unstarted.
    using InChild = std::function<bool()>;
    static std::unique_ptr<ChildProcess> start(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::map<std::string, std::string>& environment,
                                               const InChild& inChild);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Blocks until it ends, or kills it once `limit` has passed. Once only.
    Result wait(Duration limit);
    // Ends it and whatever it started. Thread-safe; nothing once it has ended.
    void kill();
    // Whether it has ended; reaps it if so. Thread-safe.
    bool hasEnded();

private:
    class Vectors;

    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    // Reaps it if it has ended; answers whether it has.
    bool reap(int& status);

    const pid_t pid_;
    std::mutex mutex_;
    bool reaped_ = false;
    // The wait status once reaped.
    int status_ = 0;
    bool killed_ = false;
};

}  // namespace velora::platform
