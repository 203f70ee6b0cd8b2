#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The loopback service's one account: its mobile number and authentication
// token, disk figures, stored files, message attachments and the upload
// tasks with the bytes received so far. Every member may be called from any
// thread (the server's workers and the test).
class CloudAccount {
public:
    static constexpr const char* kDefaultMobileNumber = "13800138000";
    static constexpr const char* kDefaultToken = "loopback-aas-token";

    struct UploadTask {
        std::string contentName;
        std::int64_t size = 0;
        Bytes data;
        std::int64_t receivedBytes = 0;
        int rejectedChunks = 0;
    };

    std::string mobileNumber() const;
    std::string token() const;
    void setCredentials(std::string mobileNumber, std::string token);

    // Sizes in the server's own unit, as texts.
    std::pair<std::string, std::string> diskSizes() const;
    void setDiskSizes(std::string diskSize, std::string freeDiskSize);

    void putFile(const std::string& fileID, Bytes contents);
    std::optional<Bytes> file(const std::string& fileID) const;

    void putMessageAttachment(const std::string& msgID, Bytes attachment);
    std::optional<Bytes> messageAttachment(const std::string& msgID) const;

    // A new task for a file of `size` bytes; its id.
    std::string createUploadTask(std::string contentName, std::int64_t size);
    std::optional<UploadTask> uploadTask(const std::string& taskID) const;
    // Stores the bytes at the offset; false (and counted as rejected) when
    // the task is unknown or the bytes fall outside the file.
    bool storeChunk(const std::string& taskID, std::int64_t offset, const Bytes& bytes);
    void rejectChunk(const std::string& taskID);

private:
    mutable std::mutex mutex_;
    std::string mobileNumber_ = kDefaultMobileNumber;
    std::string token_ = kDefaultToken;
    std::string diskSize_ = "1048576";
    std::string freeDiskSize_ = "524288";
    std::map<std::string, Bytes> files_;
    std::map<std::string, Bytes> attachments_;
    std::map<std::string, UploadTask> uploads_;
    int nextTask_ = 1;
};
