#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ChildProcess.h"

namespace velora::platform {

// Which files a child process may reach, kept by the kernel (Landlock): what
// lies outside the folders and files given is out of its reach and of all it
// starts, whatever the files' modes say, so that neither root's /etc/shadow
// nor a pipe that would block it can be opened.
class FileSystemConfinement {
public:
    enum class Access {
        // Read files, list folders and run programs.
        Read,
        // Also make, change and remove anything beneath.
        ReadWrite,
        // Only make sockets and remove files, where a program's instances
        // find each other: nothing is read.
        Sockets,
    };
    struct Rule {
        std::string path;
        Access access;
    };

    // None where the kernel has no Landlock. Paths that do not exist are
    // left out.
    static std::unique_ptr<FileSystemConfinement> make(const std::vector<Rule>& rules);
    ~FileSystemConfinement();
    FileSystemConfinement(const FileSystemConfinement&) = delete;
    FileSystemConfinement& operator=(const FileSystemConfinement&) = delete;

    // As ChildProcess::start, the child confined from its first instruction;
    // none when it cannot be confined.
    std::unique_ptr<ChildProcess> start(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::map<std::string, std::string>& environment) const;
    // In a child before it becomes its program (async-signal-safe, see
    // ChildProcess::InChild): false when it could not be confined.
    bool enter() const;

private:
    explicit FileSystemConfinement(int ruleset) : ruleset_(ruleset) {}

    const int ruleset_;
};

}  // namespace velora::platform
