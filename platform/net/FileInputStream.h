#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/net/InputStream.h"
#include "platform/net/Stream.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Reads a file from its start; opened by open(), closed by close() or on
// destruction. Scheduled on a run loop (Stream), it tells its delegate
// OpenCompleted on opening, then HasBytesAvailable while bytes remain (again
// after each read) and, once, EndEncountered when a read reaches the end;
// ErrorOccurred when opening or reading fails.
class FileInputStream : public InputStream, public Stream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    // Null for a URL that is not a "file:" URL.
    static std::shared_ptr<FileInputStream> inputStreamWithURL(const Url& url);
    ~FileInputStream() override;

    void open() override;
    void close() override;
    long read(std::uint8_t* buffer, std::size_t size) override;
    ErrorRef streamError() const override { return error_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    ErrorRef error_;
    bool endSignalled_ = false;

    void signalCurrentState() override;
    bool isAtEnd() const;
};

}  // namespace velora::platform::net
