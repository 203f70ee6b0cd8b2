#include "platform/net/FileInputStream.h"

#include <cerrno>

#include "platform/net/StreamError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

FileInputStream::~FileInputStream() { close(); }

void FileInputStream::open() {
    if (file_) return;
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) error_ = StreamError::fromErrno(errno);
}

void FileInputStream::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

long FileInputStream::read(std::uint8_t* buffer, std::size_t size) {
    if (!file_) return -1;
    std::size_t count = std::fread(buffer, 1, size, file_);
    if (count == 0 && std::ferror(file_)) {
        error_ = StreamError::fromErrno(errno);
        return -1;
    }
    return static_cast<long>(count);
}

}  // namespace velora::platform::net
