/*
 * Starts a program detached from the caller through two forks and still learns whether its exec
 * worked. launch() resolves the name to a path first, so a name that is not found fails before any
 * process is made; the outcome of the exec then comes back over a close-on-exec pipe. launch()
 * does not consult isAllowed(), so callers must ask that first.
 */
#include "platform/foundation/DesktopLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace velora::platform {

bool DesktopLauncher::isAllowed(const std::string& program) {
    if (std::getenv("CI")) return false;
    if (const char* setting = std::getenv(kSettingVariable)) return std::string_view(setting) == "1";
    return hasDisplay() && !resolve(program).empty();
}

bool DesktopLauncher::hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* display = std::getenv(name);
        if (display && *display) return true;
    }
    return false;
}

std::string DesktopLauncher::resolve(const std::string& program) {
    // A path with a slash is returned unchecked; a wrong one shows up only when execv fails.
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        // With "/usr/bin::/bin" the rounds see "/usr/bin", an empty folder and "/bin"; when no
        // colon is left, rest becomes empty and ends the loop.
        const std::size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty()) continue;  // the current folder is not searched
        std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool DesktopLauncher::launch(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string executable = resolve(program);
    if (executable.empty()) return false;
    // Everything the children touch is made before the fork: after it, only
    // async-signal-safe calls.
    std::vector<char*> argv;
    // The vector only borrows the strings' characters, so program and arguments must stay
    // unchanged until the fork. argv[0] is the name as given, not the resolved path.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through the pipe; a successful one
    // closes it (close-on-exec) without a word.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execv(executable.c_str(), argv.data());
        }
        // A failed exec or fork.
        if (grandchild <= 0) {
            const int error = errno;
            [[maybe_unused]] ssize_t written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(grandchild == 0 ? 127 : 0);
    }
    ::close(report[1]);
    int status = 0;
    // The child exits right after its own fork, so this wait is short and reaps it; the started
    // program is not waited for.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // Zero bytes means end of file: every write end closed, the grandchild's by its successful
    // exec. A failure delivers an errno instead, so got is 4 with a 4-byte int.
    return got == 0;
}

}  // namespace velora::platform
