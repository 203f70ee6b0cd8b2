/*
 * Reads a file through stdio and reports its state as stream events. Opening and each successful
 * read finish in signalCurrentState(), which announces either more bytes or the end, so a delegate
 * that reads on every event is led through the whole file.
 */
#include "platform/net/FileInputStream.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/net/StreamError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

std::shared_ptr<FileInputStream> FileInputStream::inputStreamWithURL(const Url& url) {
    std::optional<std::string> path = url.filePath();
    return path ? std::make_shared<FileInputStream>(*path) : nullptr;
}

FileInputStream::~FileInputStream() { close(); }

void FileInputStream::open() {
    if (file_) return;
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) {
        error_ = StreamError::fromErrno(errno);
        signal(StreamEventErrorOccurred);
        return;
    }
    signal(StreamEventOpenCompleted);
    signalCurrentState();
}

void FileInputStream::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    dropWaitingEvents();
}

long FileInputStream::read(std::uint8_t* buffer, std::size_t size) {
    // A closed stream returns -1 without setting an error or signalling; at the end of the file
    // the result is 0.
    if (!file_) return -1;
    std::size_t count = std::fread(buffer, 1, size, file_);
    // Bytes obtained before an error are still returned, as only an empty read is checked.
    if (count == 0 && std::ferror(file_)) {
        error_ = StreamError::fromErrno(errno);
        signal(StreamEventErrorOccurred);
        return -1;
    }
    signalCurrentState();
    return static_cast<long>(count);
}

void FileInputStream::signalCurrentState() {
    if (!file_) return;
    if (!isAtEnd()) {
        signal(StreamEventHasBytesAvailable);
    } else if (!endSignalled_) {
        // The flag takes the result of signal(), so the end stays due until a call returns true.
        endSignalled_ = signal(StreamEventEndEncountered);
    }
}

bool FileInputStream::isAtEnd() const {
    struct stat status {};
    if (std::feof(file_) || fstat(fileno(file_), &status) != 0) return true;
    // feof() turns true only after a read tries to pass the end. After exactly 100 bytes of a
    // 100-byte file it is still false, but the position already equals the size.
    return std::ftell(file_) >= status.st_size;
}

}  // namespace velora::platform::net
