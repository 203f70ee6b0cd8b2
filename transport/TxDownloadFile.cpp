/*
 * Writes a reply's body to a temporary file and, once the reply has ended, renames the result over
 * the destination. For a resume, measurePartialFile runs first; open follows when the reply's
 * headers are known, write takes the body piece by piece, and finish or abandon ends the exchange.
 * The status, the "Content-Range" and partialDownloadSize_ together decide whether a reply
 * continues the partial file, completes it or starts it anew. Steps that can fail in the file
 * system return an ErrorRef, null meaning success.
 */
#include "transport/TxDownloadFile.h"

#include <filesystem>
#include <string_view>

#include "platform/foundation/DecimalNumber.h"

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

constexpr int kPartialContent = 206;
constexpr int kRangeNotSatisfiable = 416;
constexpr const char* kWriteFileFormat = "Failed to write to file at path '%@'";

// "bytes START-END/TOTAL" -> START; nullopt for any other form.
std::optional<std::uint64_t> contentRangeStart(std::string_view value) {
    constexpr std::string_view kUnit = "bytes ";
    if (!value.starts_with(kUnit)) return std::nullopt;
    value.remove_prefix(kUnit.size());
    auto dash = value.find('-');
    auto slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
    auto start = DecimalNumber::parse<std::uint64_t>(value.substr(0, dash));
    auto end = DecimalNumber::parse<std::uint64_t>(value.substr(dash + 1, slash - dash - 1));
    std::string_view total = value.substr(slash + 1);
    if (!start || !end || *end < *start) return std::nullopt;
    if (total != "*" && !DecimalNumber::parse<std::uint64_t>(total)) return std::nullopt;
    return start;
}

// "bytes */TOTAL" (the answer to a range past the end) -> TOTAL.
std::optional<std::uint64_t> unsatisfiedRangeTotal(std::string_view value) {
    constexpr std::string_view kUnsatisfied = "bytes */";
    if (!value.starts_with(kUnsatisfied)) return std::nullopt;
    return DecimalNumber::parse<std::uint64_t>(value.substr(kUnsatisfied.size()));
}

}  // namespace

// The size taken here is what replyResumesPartialFile and replyCompletesPartialFile compare the
// reply with, so this must run before a resumed reply is judged. Without a resume or a temporary
// path there is nothing to measure, which is no error.
ErrorRef TxDownloadFile::measurePartialFile() {
    if (!resumes() || temporaryPath_.empty()) return nullptr;
    std::error_code missing;
    if (!std::filesystem::exists(temporaryPath_, missing)) {
        // A vanished partial file must not leave its size or validators behind, or a later reply
        // would be matched against bytes that are gone.
        partialDownloadSize_ = 0;
        validators_.remove(temporaryPath_);
        return nullptr;
    }
    std::uint64_t size = 0;
    ErrorRef sizeError = TxTemporaryFiles::sizeOfFile(temporaryPath_, size);
    if (sizeError) return sizeError;
    partialDownloadSize_ = size;
    validators_.load(temporaryPath_);
    return nullptr;
}

bool TxDownloadFile::replyIsSuccessful(const Reply& reply) { return reply.statusCode >= 200 && reply.statusCode < 300; }

// With 500 bytes on disk, a requested 206 of the same version with "bytes 500-999/1000" continues
// the file. A start of 400 would write 100 bytes twice and a start of 600 would leave a gap, so
// both are refused, as is a missing or malformed header.
bool TxDownloadFile::replyResumesPartialFile(const Reply& reply) const {
    if (reply.statusCode != kPartialContent || !reply.rangeRequested || !validators_.sameVersion(reply.headers)) {
        return false;
    }
    auto range = HTTPHeaderFields::value(reply.headers, HTTPHeaderNames::kContentRange);
    if (!range) return false;
    auto start = contentRangeStart(*range);
    return start && *start == partialDownloadSize_;
}

bool TxDownloadFile::replyIsStrayRange(const Reply& reply) const {
    return reply.statusCode == kPartialContent && !(resumes() && replyResumesPartialFile(reply));
}

ErrorRef TxDownloadFile::discardPartialFileToFetchAgain() {
    // Nothing sets this back to false, so mayFetchWholeFileAgain answers true only until the first
    // discard and a server that keeps sending stray ranges cannot cause an endless loop.
    fetchedWholeFileAgain_ = true;
    closeStreams();
    // The handler runs before the size is zeroed, because it must hear how many bytes are lost; it
    // is not called when there were none.
    if (discardedHandler_ && partialDownloadSize_ > 0) discardedHandler_(partialDownloadSize_);
    partialDownloadSize_ = 0;
    return removeTemporaryFile();
}

// Leaves temporaryPath_ set: after a discard, the next open writes under the same name, while
// callers that are done with the file clear the path themselves.
ErrorRef TxDownloadFile::removeTemporaryFile() {
    validators_.remove(temporaryPath_);
    if (temporaryPath_.empty()) return nullptr;
    ErrorRef removeError;
    TxTemporaryFiles::removeFileAtPath(temporaryPath_, &removeError);
    return removeError;
}

// A resume refused as past the end of a file exactly as long as the partial
// one: the partial file is the whole file.
bool TxDownloadFile::replyCompletesPartialFile(const Reply& reply) const {
    if (reply.statusCode != kRangeNotSatisfiable || partialDownloadSize_ == 0) return false;
    auto range = HTTPHeaderFields::value(reply.headers, HTTPHeaderNames::kContentRange);
    return range && unsatisfiedRangeTotal(*range) == partialDownloadSize_.load();
}

// A path made here is new, so its file is never appended to. False means that one of the streams
// failed to open.
bool TxDownloadFile::open(const Reply& reply) {
    bool append = false;
    if (temporaryPath_.empty()) {
        temporaryPath_ = TxTemporaryFiles::uniquePathBeside(destinationPath_);
    } else if (allowResume_ && reply.rangeRequested) {
        // Append only when the reply continues exactly where the partial file ends.
        append = replyResumesPartialFile(reply);
        // If 500 bytes are on disk and the server answers 200, the handler hears 500, the size
        // drops to 0 and the body is written from the beginning.
        if (!append) {
            if (discardedHandler_) discardedHandler_(partialDownloadSize_);
            partialDownloadSize_ = 0;
        }
    }
    // A file started anew is of the reply's version.
    if (allowResume_ && !append) validators_.keep(temporaryPath_, reply.headers);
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
    // The inflated bytes are written only after the received ones succeeded, and a missing file
    // stream counts as a failure.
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
    // The streams are closed first, so that the rename or the inflation below works on a finished
    // file.
    closeStreams();
    // This must come before the success check, since a 416 is outside 200 to 299 and would be
    // reported as a connection failure.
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
    // The second file already holds the inflated bytes, so it only needs renaming; otherwise the
    // gzip file is inflated into a new file first, and the destination is untouched until that has
    // worked.
    if (reply.inflateAsReceived) {
        inflateError = moveIntoPlace(temporaryUncompressedPath_);
        temporaryUncompressedPath_.clear();
    } else {
        std::string inflated = TxTemporaryFiles::uniquePathBeside(destinationPath_);
        if (TxDataDecompressor::uncompressDataFromFile(temporaryPath_, inflated, &inflateError)) {
            inflateError = moveIntoPlace(inflated);
        }
        // A failed inflation or rename would otherwise leave its output beside the destination.
        if (inflateError) TxTemporaryFiles::removeFileAtPath(inflated, nullptr);
    }
    ErrorRef removeError = removeTemporaryFile();
    temporaryPath_.clear();
    return removeError ? removeError : inflateError;
}

// When the rename fails, the path and the validators stay, so abandon can still find the file. The
// validators are removed before the path is cleared because they are looked up by it.
ErrorRef TxDownloadFile::moveTemporaryFileIntoPlace() {
    ErrorRef moveError = moveIntoPlace(temporaryPath_);
    if (moveError) return moveError;
    validators_.remove(temporaryPath_);
    temporaryPath_.clear();
    return nullptr;
}

ErrorRef TxDownloadFile::moveIntoPlace(const std::string& from) const {
    // rename(2) replaces the destination atomically: the old file stays until the new one is whole.
    std::error_code failure;
    // A rename does not cross file systems, so a path given to setTemporaryPath must lie on the
    // same one as the destination.
    std::filesystem::rename(from, destinationPath_, failure);
    if (!failure) return nullptr;
    return TxHTTPRequestError::make(TxErrorFileManagement,
                                    format(TxHTTPRequestError::kMoveFileFormat, from, destinationPath_),
                                    StreamError::fromErrno(failure.value()));
}

// With resume allowed, the temporary file, its path and its validators all stay for the next
// attempt. The inflated file is removed in either case.
ErrorRef TxDownloadFile::abandon() {
    closeStreams();
    ErrorRef removeError;
    if (!allowResume_) {
        removeError = removeTemporaryFile();
        temporaryPath_.clear();
    }
    ErrorRef uncompressedError = TxTemporaryFiles::removeAndForget(temporaryUncompressedPath_);
    return removeError ? removeError : uncompressedError;
}

}  // namespace velora::transport
