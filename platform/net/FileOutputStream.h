#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/Stream.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Writes a file, appending to it or replacing its contents; unbuffered, so
// every write reaches the file at once. A file it creates is for the user
// alone (0600, whatever the umask), as everything the system writes is; an
// existing file keeps its permissions. Closed by close() or on destruction.
// Scheduled on a run loop (Stream), it tells its delegate OpenCompleted on
// opening, then HasSpaceAvailable (again after each write); ErrorOccurred
// when opening or writing fails.
class FileOutputStream : public Stream {
public:
    FileOutputStream(std::string path, bool append) : path_(std::move(path)), append_(append) {}
    ~FileOutputStream() override;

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

    void signalCurrentState() override;
    bool fail(int code);
};

}  // namespace velora::platform::net
