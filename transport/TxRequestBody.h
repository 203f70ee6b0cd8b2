#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/FileOutputStream.h"
#include "platform/net/InputStream.h"
#include "transport/TxThrottledTransfer.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The body a request sends: bytes in memory, or a file on disk (the caller's,
// or a temporary one that appended data streams into), optionally gzip
// compressed before sending (in memory, or into a second temporary file).
// build() fixes its length once; readStream() hands it to the exchange as a
// metered stream. Temporary files the body made are its own to remove.
// Owned by one request: configured on the caller's thread before start, then
// used on the network thread under the request's lock.
class TxRequestBody {
public:
    const Bytes& data() const { return data_; }
    void setData(Bytes data) { data_ = std::move(data); }
    bool shouldStreamFromDisk() const { return shouldStreamFromDisk_; }
    void setShouldStreamFromDisk(bool stream) { shouldStreamFromDisk_ = stream; }
    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string path) { filePath_ = std::move(path); }
    bool shouldCompress() const { return shouldCompress_; }
    void setShouldCompress(bool compress) { shouldCompress_ = compress; }
    bool didCreateTemporaryFile() const { return didCreateTemporaryFile_; }
    const Bytes& compressedData() const { return compressedData_; }
    const std::string& compressedFilePath() const { return compressedFilePath_; }
    std::uint64_t length() const { return length_; }
    bool isBuilt() const { return isBuilt_; }
    bool isEmpty() const { return data_.empty() && filePath_.empty(); }

    // Appends to the memory body, or to the body file when streaming from disk.
    void append(const Bytes& data);
    void appendContentsOfFile(const std::string& path);
    // Compresses when asked and takes the length; an error leaves it unbuilt.
    ErrorRef build();
    // A new metered stream over what is sent (the compressed form when there
    // is one), or none without a body; `owner` owns this body and is paused
    // by the budget. The stream shares the bytes, holding `owner`.
    InputStreamRef makeReadStream(const std::shared_ptr<TxThrottledTransfer>& owner);
    void releaseReadStream() { readStream_.reset(); }
    // A redirect turned into GET sends no body.
    void drop();
    // Removes the temporary files the body made; the first failure is returned.
    ErrorRef removeOwnedFiles();
    // What a copy of the request sends.
    void copyTo(TxRequestBody& other) const;

private:
    Bytes data_;
    std::uint64_t length_ = 0;
    bool isBuilt_ = false;
    bool shouldStreamFromDisk_ = false;
    std::string filePath_;
    bool didCreateTemporaryFile_ = false;
    std::unique_ptr<FileOutputStream> writeStream_;
    InputStreamRef readStream_;
    bool shouldCompress_ = false;
    Bytes compressedData_;
    std::string compressedFilePath_;

    void prepareFile();
    ErrorRef measureFile();
};

}  // namespace velora::transport
