#include "transport/TxDownloadFile.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/Format.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/StreamError.h"
#include "transport/TxDataDecompressor.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/TxTemporaryFiles.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr int kRangeNotSatisfiable = 416;
constexpr const char* kWriteFileFormat = "Failed to write to file at path '%@'";

// "bytes START-END/TOTAL" -> START.
std::optional<std::uint64_t> contentRangeStart(const std::string& value) {
    auto digits = value.find_first_of("0123456789");
    if (digits == std::string::npos) return std::nullopt;
    return std::strtoull(value.c_str() + digits, nullptr, 10);
}

// "bytes */TOTAL" (the answer to a range past the end) -> TOTAL.
std::optional<std::uint64_t> unsatisfiedRangeTotal(const std::string& value) {
    auto slash = value.find("*/");
    if (slash == std::string::npos || !std::isdigit(static_cast<unsigned char>(value[slash + 2]))) return std::nullopt;
    return std::strtoull(value.c_str() + slash + 2, nullptr, 10);
}

}  // namespace

ErrorRef TxDownloadFile::measurePartialFile() {
    if (!allowResume_ || !isUsed() || temporaryPath_.empty()) return nullptr;
    std::error_code missing;
    if (!std::filesystem::exists(temporaryPath_, missing)) return nullptr;
    std::uint64_t size = 0;
    ErrorRef sizeError = TxTemporaryFiles::sizeOfFile(temporaryPath_, size);
    if (!sizeError) partialDownloadSize_ = size;
    return sizeError;
}

bool TxDownloadFile::replyIsSuccessful(const Reply& reply) { return reply.statusCode >= 200 && reply.statusCode < 300; }

bool TxDownloadFile::replyResumesPartialFile(const Reply& reply) const {
    auto range = HTTPHeaderFields::value(reply.headers, HTTPHeaderNames::kContentRange);
    if (!range) return false;
    auto start = contentRangeStart(*range);
    return start && *start == partialDownloadSize_;
}

// A resume refused as past the end of a file exactly as long as the partial
// one: the partial file is the whole file.
bool TxDownloadFile::replyCompletesPartialFile(const Reply& reply) const {
    if (reply.statusCode != kRangeNotSatisfiable || partialDownloadSize_ == 0) return false;
    auto range = HTTPHeaderFields::value(reply.headers, HTTPHeaderNames::kContentRange);
    return range && unsatisfiedRangeTotal(*range) == partialDownloadSize_.load();
}

bool TxDownloadFile::open(const Reply& reply) {
    bool append = false;
    if (temporaryPath_.empty()) {
        temporaryPath_ = TxTemporaryFiles::uniquePathBeside(destinationPath_);
    } else if (allowResume_ && reply.rangeRequested) {
        // Append only when the reply continues exactly where the partial file ends.
        append = replyResumesPartialFile(reply);
        if (!append) {
            if (discardedHandler_) discardedHandler_(partialDownloadSize_);
            partialDownloadSize_ = 0;
        }
    }
    fileStream_ = std::make_unique<FileOutputStream>(temporaryPath_, append);
    bool opened = fileStream_->open();
    if (opened && reply.inflateAsReceived) {
        if (temporaryUncompressedPath_.empty()) {
            temporaryUncompressedPath_ = TxTemporaryFiles::uniquePathBeside(destinationPath_);
        }
        inflatedStream_ = std::make_unique<FileOutputStream>(temporaryUncompressedPath_, append);
        opened = inflatedStream_->open();
    }
    return opened;
}

bool TxDownloadFile::write(const std::uint8_t* bytes, std::size_t count, const std::optional<Bytes>& inflated) {
    bool written = fileStream_ && fileStream_->write(bytes, count);
    if (written && inflated && inflatedStream_) written = inflatedStream_->write(inflated->data(), inflated->size());
    return written;
}

ErrorRef TxDownloadFile::streamError() const { return fileStream_ ? fileStream_->streamError() : nullptr; }

ErrorRef TxDownloadFile::writeFailure(ErrorRef reason) const {
    return TxHTTPRequestError::make(TxErrorFileManagement, format(kWriteFileFormat, temporaryPath_), std::move(reason));
}

void TxDownloadFile::closeStreams() {
    fileStream_.reset();
    inflatedStream_.reset();
}

ErrorRef TxDownloadFile::finish(const Reply& reply) {
    closeStreams();
    if (replyCompletesPartialFile(reply)) return moveTemporaryFileIntoPlace();
    if (!replyIsSuccessful(reply)) {
        return TxHTTPRequestError::make(TxErrorConnectionFailure, TxHTTPRequestError::kConnectionFailureText);
    }
    // A reply without a body still makes a file: an empty one.
    if (temporaryPath_.empty() || !std::filesystem::exists(temporaryPath_)) {
        if (!open(reply)) return writeFailure(nullptr);
        closeStreams();
    }
    if (!reply.compressed) return moveTemporaryFileIntoPlace();
    return inflateIntoPlace(reply);
}

ErrorRef TxDownloadFile::inflateIntoPlace(const Reply& reply) {
    ErrorRef inflateError;
    if (reply.inflateAsReceived) {
        inflateError = moveIntoPlace(temporaryUncompressedPath_);
        temporaryUncompressedPath_.clear();
    } else {
        std::string inflated = TxTemporaryFiles::uniquePathBeside(destinationPath_);
        if (TxDataDecompressor::uncompressDataFromFile(temporaryPath_, inflated, &inflateError)) {
            inflateError = moveIntoPlace(inflated);
        }
        if (inflateError) TxTemporaryFiles::removeFileAtPath(inflated, nullptr);
    }
    ErrorRef removeError = TxTemporaryFiles::removeAndForget(temporaryPath_);
    return removeError ? removeError : inflateError;
}

ErrorRef TxDownloadFile::moveTemporaryFileIntoPlace() {
    ErrorRef moveError = moveIntoPlace(temporaryPath_);
    if (!moveError) temporaryPath_.clear();
    return moveError;
}

ErrorRef TxDownloadFile::moveIntoPlace(const std::string& from) const {
    // rename(2) replaces the destination atomically: the old file stays until the new one is whole.
    std::error_code failure;
    std::filesystem::rename(from, destinationPath_, failure);
    if (!failure) return nullptr;
    return TxHTTPRequestError::make(TxErrorFileManagement,
                                    format(TxHTTPRequestError::kMoveFileFormat, from, destinationPath_),
                                    StreamError::fromErrno(failure.value()));
}

ErrorRef TxDownloadFile::abandon() {
    closeStreams();
    ErrorRef removeError;
    if (!allowResume_) removeError = TxTemporaryFiles::removeAndForget(temporaryPath_);
    ErrorRef uncompressedError = TxTemporaryFiles::removeAndForget(temporaryUncompressedPath_);
    return removeError ? removeError : uncompressedError;
}

}  // namespace velora::transport
