#pragma once

#include <sys/types.h>

namespace velora::platform {

// Keeps a child process and all it starts off the network. The child gets a
// network namespace of its own, whose only device is a loopback that is
// down: made directly where the process may, else through a user namespace
// of the child's own in which the user keeps their ids. Where the kernel
// allows neither, Landlock's network rules (from its fourth version) refuse
// the child every TCP connection and port (UDP is then beyond their reach).
// Where none of these is at hand the child does not start.
class NetworkConfinement {
public:
    NetworkConfinement() = delete;

    // In the child before it becomes its program (async-signal-safe, see
    // ChildProcess::InChild): false when it could not be kept off.
    static bool enter();

private:
    static bool enterOwnUserNamespace(uid_t user, gid_t group);
    static bool refuseTcp();
};

}  // namespace velora::platform
