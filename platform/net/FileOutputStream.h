#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Writes a file, appending to it or replacing its contents; unbuffered, so
// every write reaches the file at once. Closed by close() or on destruction.
class FileOutputStream {
public:
    FileOutputStream(std::string path, bool append) : path_(std::move(path)), append_(append) {}
    ~FileOutputStream();
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    bool open();
    void close();
    // False (with streamError() set) unless every byte was written.
    bool write(const std::uint8_t* bytes, std::size_t size);
    const ErrorRef& streamError() const { return error_; }

private:
    std::string path_;
    bool append_;
    int fd_ = -1;
    ErrorRef error_;
};

}  // namespace velora::platform::net
