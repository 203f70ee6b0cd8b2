#include "testserver/CloudAccount.h"

#include <algorithm>

namespace {

template <class Map>
std::optional<typename Map::mapped_type> lookup(const Map& map, const std::string& key) {
    auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional<typename Map::mapped_type>(found->second);
}

}  // namespace

std::string CloudAccount::mobileNumber() const {
    std::lock_guard lock(mutex_);
    return mobileNumber_;
}

std::string CloudAccount::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

void CloudAccount::setCredentials(std::string mobileNumber, std::string token) {
    std::lock_guard lock(mutex_);
    mobileNumber_ = std::move(mobileNumber);
    token_ = std::move(token);
}

std::pair<std::string, std::string> CloudAccount::diskSizes() const {
    std::lock_guard lock(mutex_);
    return {diskSize_, freeDiskSize_};
}

void CloudAccount::setDiskSizes(std::string diskSize, std::string freeDiskSize) {
    std::lock_guard lock(mutex_);
    diskSize_ = std::move(diskSize);
    freeDiskSize_ = std::move(freeDiskSize);
}

void CloudAccount::putFile(const std::string& fileID, Bytes contents) {
    std::lock_guard lock(mutex_);
    files_[fileID] = std::move(contents);
}

std::optional<Bytes> CloudAccount::file(const std::string& fileID) const {
    std::lock_guard lock(mutex_);
    return lookup(files_, fileID);
}

void CloudAccount::putMessageAttachment(const std::string& msgID, Bytes attachment) {
    std::lock_guard lock(mutex_);
    attachments_[msgID] = std::move(attachment);
}

std::optional<Bytes> CloudAccount::messageAttachment(const std::string& msgID) const {
    std::lock_guard lock(mutex_);
    return lookup(attachments_, msgID);
}

std::string CloudAccount::createUploadTask(std::string contentName, std::int64_t size) {
    std::lock_guard lock(mutex_);
    const std::string taskID = "task" + std::to_string(nextTask_++);
    UploadTask task;
    task.contentName = std::move(contentName);
    task.size = size;
    task.data.assign(static_cast<std::size_t>(size), 0);
    uploads_[taskID] = std::move(task);
    return taskID;
}

std::optional<CloudAccount::UploadTask> CloudAccount::uploadTask(const std::string& taskID) const {
    std::lock_guard lock(mutex_);
    return lookup(uploads_, taskID);
}

bool CloudAccount::storeChunk(const std::string& taskID, std::int64_t offset, const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    auto found = uploads_.find(taskID);
    if (found == uploads_.end()) return false;
    UploadTask& task = found->second;
    const auto end = offset + static_cast<std::int64_t>(bytes.size());
    if (offset < 0 || end > task.size) {
        ++task.rejectedChunks;
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), task.data.begin() + offset);
    task.receivedBytes += static_cast<std::int64_t>(bytes.size());
    return true;
}

void CloudAccount::rejectChunk(const std::string& taskID) {
    std::lock_guard lock(mutex_);
    auto found = uploads_.find(taskID);
    if (found != uploads_.end()) ++found->second.rejectedChunks;
}
