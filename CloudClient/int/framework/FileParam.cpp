/*
 * Builds download and upload registrations, each with just one of the two ids filled, and tells
 * whether a registration belongs to a given handler or transfer id; the record calls keep the
 * latest paths and addresses under a lock.
 */
#include "CloudClient/int/framework/FileParam.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

FileParam::FileParam(std::weak_ptr<ITransferProtocol> handler, std::string fileID, std::string upTaskID)
    : handler_(std::move(handler)), strFileID_(std::move(fileID)), upTaskID_(std::move(upTaskID)) {}

std::shared_ptr<FileParam> FileParam::download(std::weak_ptr<ITransferProtocol> handler, std::string fileID) {
    return std::shared_ptr<FileParam>(new FileParam(std::move(handler), std::move(fileID), {}));
}

std::shared_ptr<FileParam> FileParam::upload(std::weak_ptr<ITransferProtocol> handler, std::string upTaskID) {
    return std::shared_ptr<FileParam>(new FileParam(std::move(handler), {}, std::move(upTaskID)));
}

bool FileParam::hasHandler(const std::shared_ptr<ITransferProtocol>& handler) const {
    // Compares ownership rather than pointers, so it needs no lock on the handler and still works
    // once that has expired.
    return !handler_.owner_before(handler) && !handler.owner_before(handler_);
}

bool FileParam::matches(const std::string& transferID) const {
    // The empty checks keep an empty transfer id from matching the id this registration leaves
    // unset.
    return (!strFileID_.empty() && strFileID_ == transferID) || (!upTaskID_.empty() && upTaskID_ == transferID);
}

void FileParam::recordDownload(std::string savePath, std::string downUrl) {
    std::lock_guard lock(recordMutex_);
    savePath_ = std::move(savePath);
    downUrl_ = std::move(downUrl);
}

void FileParam::recordUpload(std::string filePath, std::string upUrl) {
    std::lock_guard lock(recordMutex_);
    filePath_ = std::move(filePath);
    upUrl_ = std::move(upUrl);
}

}  // namespace velora::cloud
