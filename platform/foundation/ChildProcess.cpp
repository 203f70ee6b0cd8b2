/*
 * Starts a program in its own process group, then watches it by polling. One start path uses
 * posix_spawn; the other forks, so that a callback can run in the child before the exec.
 * Afterwards wait(), hasEnded() and the destructor all go through reap(), which collects the exit
 * status once and keeps it. A mutex covers the reaped and killed flags, so kill() may come from
 * another thread.
 */
#include "platform/foundation/ChildProcess.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

extern char** environ;

namespace velora::platform {

namespace {
// How often a wait looks whether the child has ended.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
}  // namespace

// The argument and environment vectors of a child, made before it starts.
class ChildProcess::Vectors {
public:
    // Keeps pointers into `program` and `arguments` without copying them, so both must outlive
    // this object.
    Vectors(const std::string& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment) {
        for (char** variable = environ; *variable; ++variable) {
            const std::string_view entry(*variable);
            // Skips inherited variables that the caller sets: with LANG=C inherited and LANG given
            // as "de", only LANG=de is passed on.
            if (!environment.contains(std::string(entry.substr(0, entry.find('='))))) variables_.emplace_back(entry);
        }
        for (const auto& [name, value] : environment) variables_.push_back(name + "=" + value);
        // Pointers are taken only once the list is complete, because growing it could move the
        // strings and leave earlier pointers dangling.
        for (std::string& variable : variables_) envp_.push_back(variable.data());
        envp_.push_back(nullptr);
        argv_.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) argv_.push_back(const_cast<char*>(argument.c_str()));
        argv_.push_back(nullptr);
    }
    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }

private:
    std::vector<std::string> variables_;
    std::vector<char*> envp_;
    std::vector<char*> argv_;
};

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
    return start(program, arguments, {});
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::map<std::string, std::string>& environment) {
    const Vectors vectors(program, arguments, environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    // Group 0 means a new group named after the child's own pid, which kill() relies on when it
    // signals -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    // Signal masks survive an exec; without this, signals blocked in the calling thread would stay
    // blocked in the program.
    posix_spawnattr_setsigmask(&attributes, &none);

    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), &actions, &attributes, vectors.argv(), vectors.envp());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::map<std::string, std::string>& environment,
                                                  const InChild& inChild) {
    // Prepared before the fork, because the child must not allocate: another thread may have held
    // the allocator's lock at that moment.
    const Vectors vectors(program, arguments, environment);
    sigset_t none;
    sigemptyset(&none);
    // Closed by a successful exec; a child that does not get there says so through it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return nullptr;
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        // Done before the exec, so the group exists by the time the parent's read sees the pipe
        // close and hands out the object.
        setpgid(0, 0);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int input = open("/dev/null", O_RDONLY);
        const int output = open("/dev/null", O_WRONLY);
        dup2(input, 0);
        dup2(output, 1);
        dup2(output, 2);
        if (inChild()) execvpe(program.c_str(), vectors.argv(), vectors.envp());
        // Reached only when the callback answered false or the exec failed, since a successful
        // exec does not return.
        const char failed = 1;
        [[maybe_unused]] const ssize_t written = write(report[1], &failed, 1);
        // Leaves without running the exit handlers or flushing the stdio buffers inherited from
        // the parent.
        _exit(127);
    }
    // The parent's write end must go first, or the read below would never see the end of the pipe.
    close(report[1]);
    char failed = 0;
    // Reading 0 bytes means the pipe closed without a report; 1 byte means the start failed. The
    // pid test keeps a failed fork from passing as a start.
    const bool started = pid > 0 && read(report[0], &failed, 1) == 0;
    close(report[0]);
    if (pid <= 0) return nullptr;
    // Wrapped even when the start failed, so that the destructor reaps the child and no zombie
    // remains.
    auto child = std::unique_ptr<ChildProcess>(new ChildProcess(pid));
    return started ? std::move(child) : nullptr;
}

// Blocks until the child is reaped; if that has already happened, it returns at once.
ChildProcess::~ChildProcess() {
    kill();
    int status = 0;
    while (!reap(status)) std::this_thread::sleep_for(kPollInterval);
}

// Does not block: waitpid answers 0 while the child runs. Later calls repeat the stored status.
bool ChildProcess::reap(int& status) {
    std::lock_guard lock(mutex_);
    if (!reaped_) {
        const pid_t ended = waitpid(pid_, &status_, WNOHANG);
        // An error means there is nothing left to reap.
        reaped_ = ended == pid_ || ended < 0;
    }
    status = status_;
    return reaped_;
}

// Passing the limit does not end the loop: it kills the group once and goes on polling, so the
// child is reaped in every case before this returns.
ChildProcess::Result ChildProcess::wait(Duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool timedOut = false;
    while (!reap(status)) {
        if (!timedOut && std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            kill();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // Locked only now, because reap() and kill() take the same non-recursive mutex.
    std::lock_guard lock(mutex_);
    // Tested first, since a time-out also sets killed_ through kill().
    if (timedOut) return {Outcome::TimedOut, -1};
    if (killed_) return {Outcome::Killed, -1};
    return {Outcome::Exited, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

bool ChildProcess::hasEnded() {
    int status = 0;
    return reap(status);
}

void ChildProcess::kill() {
    std::lock_guard lock(mutex_);
    // Once reaped, the pid may belong to an unrelated process, so no signal may be sent. The
    // shared mutex keeps reap() from slipping in between this test and the signal.
    if (reaped_) return;
    killed_ = true;
    ::kill(-pid_, SIGKILL);
}

}  // namespace velora::platform
