/*
 * Streams one file into another through a transform supplied by the caller. run() opens both
 * files, hands each piece it reads to the transform along with a writer bound to the output, then
 * calls the finish step once and flushes. A failure goes through failWith, which fills the
 * caller's error slot if there is one and yields false.
 */
#include "transport/TxFileCodec.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/foundation/Format.h"
#include "platform/net/StreamError.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

// textError passes operation, source and destination to each of these texts, so the placeholders
// must keep that order.
constexpr const char* kCreateFailedFormat = "%@ of %@ failed because we were to create a file at %@";
constexpr const char* kMissingSourceFormat = "%@ of %@ failed the file does not exist";
constexpr const char* kReadFailedFormat = "%@ of %@ failed because we were unable to read from the source data file";
constexpr const char* kWriteFailedFormat =
    "%@ of %@ failed because we were unable to write to the destination data file at %@";

constexpr mode_t kPrivateFileMode = 0600;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Created for the user alone, as everything the system writes.
File createPrivately(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return nullptr;
    File file(fdopen(fd, "wb"));
    // fdopen takes over the descriptor only when it succeeds; on failure it still has to be closed
    // here.
    if (!file) ::close(fd);
    return file;
}

}  // namespace

TxFileCodec::TxFileCodec(std::string operation, std::string sourcePath, std::string destinationPath)
    : operation_(std::move(operation)), sourcePath_(std::move(sourcePath)), destinationPath_(std::move(destinationPath)) {}

bool TxFileCodec::failWith(ErrorRef* error, ErrorRef reason) const {
    if (error) *error = std::move(reason);
    return false;
}

ErrorRef TxFileCodec::textError(const std::string& text, ErrorRef underlying) const {
    return TxHTTPRequestError::make(TxErrorCompression, format(text, operation_, sourcePath_, destinationPath_),
                                    std::move(underlying));
}

bool TxFileCodec::run(const Transform& transform, const Finish& finish, ErrorRef* error) const {
    File output = createPrivately(destinationPath_);
    if (!output) return failWith(error, textError(kCreateFailedFormat, StreamError::fromErrno(errno)));
    std::error_code ignored;
    // The destination already exists by now, so a missing source leaves an empty destination file
    // behind.
    if (!std::filesystem::exists(sourcePath_, ignored)) return failWith(error, textError(kMissingSourceFormat));
    File input(std::fopen(sourcePath_.c_str(), "rb"));
    if (!input) return failWith(error, textError(kReadFailedFormat, StreamError::fromErrno(errno)));
    const Writer write = [&](const std::uint8_t* bytes, std::size_t count) -> ErrorRef {
        if (std::fwrite(bytes, 1, count, output.get()) == count) return nullptr;
        return textError(kWriteFailedFormat, StreamError::fromErrno(errno));
    };
    Bytes piece(kPieceSize);
    while (true) {
        // The previous round may have shrunk the buffer to the count it read.
        piece.resize(kPieceSize);
        std::size_t count = std::fread(piece.data(), 1, piece.size(), input.get());
        // A short count can mean an error or the end of the file, so the error is ruled out before
        // the count is used.
        if (std::ferror(input.get())) return failWith(error, textError(kReadFailedFormat, StreamError::fromErrno(errno)));
        if (count == 0) break;
        piece.resize(count);
        // A 600 KiB source arrives as 256, 256 and 88 KiB, the third flagged as last. A 512 KiB
        // source gives two full pieces and no flag, so a codec must be able to end its output in
        // finish.
        if (ErrorRef pieceError = transform(piece, count < kPieceSize, write)) return failWith(error, pieceError);
    }
    if (ErrorRef finishError = finish(write)) return failWith(error, finishError);
    // fwrite only fills a buffer, so a full disk may show up no earlier than here.
    if (std::fflush(output.get()) != 0) return failWith(error, textError(kWriteFailedFormat, StreamError::fromErrno(errno)));
    return true;
}

}  // namespace velora::transport
