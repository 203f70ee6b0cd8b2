/*
 * Starts Xvfb, learns from a pipe which display it chose, and points DISPLAY at it until the
 * object goes. start() returns an object only after a display number has arrived; the private
 * constructor then saves the old DISPLAY and sets the new one. The environment is shared by the
 * process, so objects that overlap must end in reverse order.
 */
#include "support/system/XvfbDisplay.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace velora::testsupport {

std::unique_ptr<XvfbDisplay> XvfbDisplay::start(int width, int height) {
    // A plain pipe without close-on-exec, as Xvfb must inherit the write end, whose number it gets
    // after -displayfd.
    int ready[2];
    if (pipe(ready) != 0) return nullptr;
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
    // With this copy open, an Xvfb that exits early would not show as end of file, and the loop
    // below would wait out its timeout.
    close(ready[1]);
    std::string number;
    // Xvfb writes the display's number once it takes connections.
    pollfd wait{ready[0], POLLIN, 0};
    // Reads byte by byte up to the newline: "99\n" gives "99" and the name ":99". The ten seconds
    // apply to each byte.
    char c = 0;
    while (spawned == 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (spawned != 0) return nullptr;
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return nullptr;
    }
    return std::unique_ptr<XvfbDisplay>(new XvfbDisplay(pid, ":" + number));
}

XvfbDisplay::XvfbDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {
    const char* previous = std::getenv("DISPLAY");
    // Kept apart from the value, so that an unset DISPLAY is unset again rather than left empty.
    hadPrevious_ = previous != nullptr;
    previous_ = previous ? previous : "";
    setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
    if (hadPrevious_) {
        setenv("DISPLAY", previous_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace velora::testsupport
