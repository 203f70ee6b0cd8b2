#pragma once

#include <cstdio>
#include <string>

#include "platform/net/InputStream.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Reads a file from its start; opened by open(), closed by close() or on destruction.
class FileInputStream : public InputStream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    ~FileInputStream() override;

    void open() override;
    void close() override;
    long read(std::uint8_t* buffer, std::size_t size) override;
    ErrorRef streamError() const override { return error_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    ErrorRef error_;
};

}  // namespace velora::platform::net
