/*
 * Forks a child that runs the body with the pipe's write end, while the parent reads the figures
 * and then collects the child's exit status.
 */
#include "support/system/ChildFigures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace velora::testsupport {

void ChildFigures::readFromChild(void* figures, std::size_t size, const std::function<void(int reply)>& body,
                                 const std::string& what) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("no pipe");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(ends[0]);
        body(ends[1]);
        _exit(3);  // the body must not return
    }
    // Without this the parent would hold a write end itself, and its read would never see the end
    // of the pipe if the child died silently.
    close(ends[1]);
    const bool read = ::read(ends[0], figures, size) == static_cast<ssize_t>(size);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(what + " failed");
}

}  // namespace velora::testsupport
