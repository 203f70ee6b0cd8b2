#include "platform/foundation/FileSystemConfinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace velora::platform {

namespace {

// Rights of later versions of Landlock than the installed header knows.
constexpr std::uint64_t kTruncate = 1ULL << 14;
constexpr std::uint64_t kIoctlDevice = 1ULL << 15;

constexpr std::uint64_t kReadRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr std::uint64_t kSocketRights = LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_REMOVE_FILE;
// The kernel refuses rights on a file that only a folder can have.
constexpr std::uint64_t kFileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                      LANDLOCK_ACCESS_FS_READ_FILE | kTruncate | kIoctlDevice;

// The rights that this kernel's Landlock governs; none without Landlock.
std::uint64_t governedRights() {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 1) return 0;
    std::uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (version >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3) rights |= kTruncate;
    if (version >= 5) rights |= kIoctlDevice;
    return rights;
}

// Before what this kernel does not govern is left out.
std::uint64_t rightsOf(FileSystemConfinement::Access access) {
    switch (access) {
        case FileSystemConfinement::Access::Read:
            return kReadRights;
        case FileSystemConfinement::Access::ReadWrite:
            return ~0ULL;
        case FileSystemConfinement::Access::Sockets:
            return kSocketRights;
    }
    return 0;
}

// A rule that cannot be added leaves its path out of reach.
void allow(int ruleset, const FileSystemConfinement::Rule& rule, std::uint64_t governed) {
    const int path = open(rule.path.c_str(), O_PATH | O_CLOEXEC);
    if (path < 0) return;
    struct stat status {};
    const bool isFolder = fstat(path, &status) == 0 && S_ISDIR(status.st_mode);
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = rightsOf(rule.access) & governed & (isFolder ? ~0ULL : kFileRights);
    beneath.parent_fd = path;
    syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
    close(path);
}

}  // namespace

std::unique_ptr<FileSystemConfinement> FileSystemConfinement::make(const std::vector<Rule>& rules) {
    const std::uint64_t governed = governedRights();
    if (!governed) return nullptr;
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = governed;
    const long ruleset = syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
    if (ruleset < 0) return nullptr;
    for (const Rule& rule : rules) allow(static_cast<int>(ruleset), rule, governed);
    return std::unique_ptr<FileSystemConfinement>(new FileSystemConfinement(static_cast<int>(ruleset)));
}

FileSystemConfinement::~FileSystemConfinement() { close(ruleset_); }

std::unique_ptr<ChildProcess> FileSystemConfinement::start(const std::string& program,
                                                           const std::vector<std::string>& arguments,
                                                           const std::map<std::string, std::string>& environment) const {
    return ChildProcess::start(program, arguments, environment, [this] { return enter(); });
}

bool FileSystemConfinement::enter() const {
    // Landlock asks for it: a program gaining privileges on exec could leave the confinement.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, ruleset_, 0) == 0;
}

}  // namespace velora::platform
