#pragma once

#include <cstdint>
#include <string>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A reply that the HTTP request manager had the transport write to a file
// instead of keeping it in memory: the file and the charset of its text
// (empty when the reply named one the platform does not know). The file goes
// with the object. Any thread, one at a time.
class SpooledReply {
public:
    SpooledReply(std::string path, std::string charset) : path_(std::move(path)), charset_(std::move(charset)) {}
    ~SpooledReply();
    SpooledReply(const SpooledReply&) = delete;
    SpooledReply& operator=(const SpooledReply&) = delete;

    const std::string& path() const { return path_; }
    const std::string& charset() const { return charset_; }
    // The reply's size in bytes; 0 when none was written.
    std::uint64_t size() const;
    // As the reply logs: where it is and how large, not its megabytes.
    std::string description() const;

private:
    std::string path_;
    std::string charset_;
};

}  // namespace velora::cloud
