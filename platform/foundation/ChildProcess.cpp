#include "platform/foundation/ChildProcess.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string_view>
#include <thread>

extern char** environ;

namespace velora::platform {

namespace {
// How often a wait looks whether the child has ended.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
    return start(program, arguments, {});
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::map<std::string, std::string>& environment) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry(*variable);
        if (!environment.contains(std::string(entry.substr(0, entry.find('='))))) variables.emplace_back(entry);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
    kill();
    int status = 0;
    while (!reap(status)) std::this_thread::sleep_for(kPollInterval);
}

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
    std::lock_guard lock(mutex_);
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
    if (reaped_) return;
    killed_ = true;
    ::kill(-pid_, SIGKILL);
}

}  // namespace velora::platform
