#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velora::platform {

// A file that grows by appends through one descriptor kept open, for a
// journal written in small pieces often. What append() wrote is in the file
// system when it returns, so a process killed afterwards loses none of it;
// sync() also makes it durable against a power cut, the file's entry in its
// folder included the first time. The first append creates the file for
// the user alone (0600), replacing what was at the path. One thread at a
// time.
class AppendingFile {
public:
    explicit AppendingFile(std::string path) : path_(std::move(path)) {}
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    const std::string& path() const { return path_; }
    // Whether every byte was written; after a failure the file's end is unknown.
    bool append(std::string_view bytes);
    // Whether everything appended is durable; nothing to do when it already is.
    bool sync();
    // The bytes appended since the file was made.
    std::uint64_t size() const { return size_; }

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool unsynced_ = false;
    bool folderUnsynced_ = false;
};

}  // namespace velora::platform
