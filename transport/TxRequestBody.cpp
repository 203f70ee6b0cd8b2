/*
 * Collects a request's body in memory or in a file, optionally compresses it, measures it and
 * opens a stream over it. Appended bytes land in data_ or go through writeStream_ into filePath_,
 * as shouldStreamFromDisk_ says at that moment, so that flag has to be set before the first
 * append. build() belongs after the last append, because it ends the writing and fixes the length;
 * makeReadStream() then picks the plain or compressed form to send.
 */
#include "transport/TxRequestBody.h"

#include <filesystem>
#include <fstream>

#include "transport/TxDataCompressor.h"
#include "transport/TxInputStream.h"
#include "transport/TxTemporaryFiles.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr std::size_t kBodyFilePiece = 262144;

}  // namespace

void TxRequestBody::prepareFile() {
    if (!shouldStreamFromDisk_) return;
    if (filePath_.empty()) {
        filePath_ = TxTemporaryFiles::uniqueTemporaryPath();
        didCreateTemporaryFile_ = true;
    }
    if (!writeStream_) {
        writeStream_ = std::make_unique<FileOutputStream>(filePath_, false);
        writeStream_->open();
    }
}

void TxRequestBody::append(const Bytes& data) {
    // Runs ahead of the empty check, so even an empty append gives a disk-streamed body its file,
    // and build() then measures that file instead of data_.
    prepareFile();
    if (data.empty()) return;
    if (shouldStreamFromDisk_) {
        writeStream_->write(data.data(), data.size());
    } else {
        data_.insert(data_.end(), data.begin(), data.end());
    }
}

void TxRequestBody::appendContentsOfFile(const std::string& path) {
    prepareFile();
    std::ifstream input(path, std::ios::binary);
    // A file of 600000 bytes passes as pieces of 262144, 262144 and 75712. The short last read
    // fails the stream, but gcount() still counts its bytes, so they are appended before the loop
    // ends.
    Bytes piece(kBodyFilePiece);
    while (input) {
        input.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        auto count = static_cast<std::size_t>(input.gcount());
        if (count == 0) break;
        append(Bytes(piece.begin(), piece.begin() + static_cast<long>(count)));
    }
}

ErrorRef TxRequestBody::measureFile() {
    writeStream_.reset();
    std::string measured = filePath_;
    if (shouldCompress_) {
        if (compressedFilePath_.empty()) {
            compressedFilePath_ = TxTemporaryFiles::uniqueTemporaryPath();
            ErrorRef compressionError;
            if (!TxDataCompressor::compressDataFromFile(filePath_, compressedFilePath_, &compressionError)) {
                return compressionError;
            }
        }
        measured = compressedFilePath_;
    }
    return TxTemporaryFiles::sizeOfFile(measured, length_);
}

ErrorRef TxRequestBody::build() {
    if (!filePath_.empty()) {
        if (ErrorRef measureError = measureFile()) return measureError;
    } else if (shouldCompress_ && !data_.empty()) {
        ErrorRef compressionError;
        auto compressed = TxDataCompressor::compressData(data_, &compressionError);
        if (!compressed) return compressionError;
        compressedData_ = std::move(*compressed);
        length_ = compressedData_.size();
    } else {
        // Empty data comes here even with compression on: gzip of nothing still has a header and
        // trailer, so the length would not be 0.
        length_ = data_.size();
    }
    isBuilt_ = true;
    return nullptr;
}

InputStreamRef TxRequestBody::makeReadStream(const std::shared_ptr<TxThrottledTransfer>& owner) {
    std::error_code missing;
    // With an error code, exists() returns false instead of throwing, so a file that cannot be
    // checked counts as missing and data_ is tried.
    if (shouldStreamFromDisk_ && std::filesystem::exists(filePath_, missing)) {
        bool compressed = !compressedFilePath_.empty() && std::filesystem::exists(compressedFilePath_, missing);
        readStream_ = TxInputStream::inputStreamWithFileAtPath(compressed ? compressedFilePath_ : filePath_, owner);
    } else if (!data_.empty()) {
        bool compressed = shouldCompress_ && !compressedData_.empty();
        // Shares the body, holding its owner, instead of copying it.
        readStream_ = TxInputStream::inputStreamWithData(
            std::shared_ptr<const Bytes>(owner, compressed ? &compressedData_ : &data_), owner);
    } else {
        readStream_.reset();
    }
    return readStream_;
}

// filePath_ and didCreateTemporaryFile_ stay set, so removeOwnedFiles() can still delete the
// temporary file of a dropped body.
void TxRequestBody::drop() {
    data_.clear();
    compressedData_.clear();
    shouldStreamFromDisk_ = false;
    length_ = 0;
}

ErrorRef TxRequestBody::removeOwnedFiles() {
    if (!didCreateTemporaryFile_) return nullptr;
    // Both removals run before either result is looked at, so a failure on the first does not skip
    // the second.
    ErrorRef bodyError = TxTemporaryFiles::removeAndForget(filePath_);
    ErrorRef compressedError = TxTemporaryFiles::removeAndForget(compressedFilePath_);
    didCreateTemporaryFile_ = false;
    return bodyError ? bodyError : compressedError;
}

// didCreateTemporaryFile_ is not passed on: the original stays the one that removes a temporary
// file both now name.
void TxRequestBody::copyTo(TxRequestBody& other) const {
    other.data_ = data_;
    other.shouldStreamFromDisk_ = shouldStreamFromDisk_;
    other.filePath_ = filePath_;
    other.length_ = length_;
    other.isBuilt_ = isBuilt_;
}

}  // namespace velora::transport
