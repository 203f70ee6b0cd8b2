#include "platform/foundation/NetworkConfinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstddef>

namespace velora::platform {

namespace {

// Landlock's network rights (its fourth version), which an older header lacks.
constexpr std::uint64_t kBindTcp = 1ULL << 0;
constexpr std::uint64_t kConnectTcp = 1ULL << 1;
constexpr int kFirstNetworkVersion = 4;

// The ruleset's attributes as the fourth version reads them.
struct NetworkRuleset {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
};

bool writeFile(const char* path, const char* text, std::size_t length) {
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool written = write(file, text, length) == static_cast<ssize_t>(length);
    close(file);
    return written;
}

// Writes "ID ID 1": the id stands for itself, and for no other.
bool writeIdMap(const char* path, unsigned id) {
    char digits[16];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + id % 10);
        id /= 10;
    } while (id > 0);
    char map[40];
    std::size_t length = 0;
    for (int twice = 0; twice < 2; ++twice) {
        for (std::size_t index = count; index > 0; --index) map[length++] = digits[index - 1];
        map[length++] = ' ';
    }
    map[length++] = '1';
    map[length++] = '\n';
    return writeFile(path, map, length);
}

}  // namespace

bool NetworkConfinement::enter() {
    if (unshare(CLONE_NEWNET) == 0) return true;
    // Within the new namespace they read as nobody's until mapped.
    const uid_t user = getuid();
    const gid_t group = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) return enterOwnUserNamespace(user, group);
    return refuseTcp();
}

bool NetworkConfinement::enterOwnUserNamespace(uid_t user, gid_t group) {
    // Unmapped, the user could make no file.
    return writeFile("/proc/self/setgroups", "deny", 4) && writeIdMap("/proc/self/uid_map", user) &&
           writeIdMap("/proc/self/gid_map", group);
}

bool NetworkConfinement::refuseTcp() {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < kFirstNetworkVersion) return false;
    NetworkRuleset attributes;
    attributes.handledAccessNet = kBindTcp | kConnectTcp;
    const long ruleset = syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
    if (ruleset < 0) return false;
    const bool restricted =
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(static_cast<int>(ruleset));
    return restricted;
}

}  // namespace velora::platform
