/*
 * Writes to a file descriptor and reports progress as stream events. Opening and each completed
 * write announce space again, while failures pass through fail(), which stores the error before
 * signalling it.
 */
#include "platform/net/FileOutputStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/net/StreamError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {
constexpr mode_t kPrivateFileMode = 0600;
}  // namespace

FileOutputStream::~FileOutputStream() { close(); }

bool FileOutputStream::open() {
    if (fd_ >= 0) return true;
    // The mode applies only when the file is created.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC), kPrivateFileMode);
    if (fd_ < 0) return fail(errno);
    signal(StreamEventOpenCompleted);
    signalCurrentState();
    return true;
}

void FileOutputStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    dropWaitingEvents();
}

bool FileOutputStream::write(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // May take fewer bytes than asked, so the loop moves on by the count. On a closed stream
        // the descriptor is -1 and the call fails with EBADF.
        ssize_t count = ::write(fd_, bytes, size);
        if (count < 0 && errno == EINTR) continue;
        // A result of 0 does not set errno, so EIO stands in for it.
        if (count <= 0) return fail(count < 0 ? errno : EIO);
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    signalCurrentState();
    return true;
}

void FileOutputStream::signalCurrentState() {
    if (fd_ >= 0) signal(StreamEventHasSpaceAvailable);
}

bool FileOutputStream::fail(int code) {
    error_ = StreamError::fromErrno(code);
    signal(StreamEventErrorOccurred);
    return false;
}

}  // namespace velora::platform::net
