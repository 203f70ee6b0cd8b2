#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "CloudClient/int/framework/ITransferProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// One file-transfer registration: a download (strFileID set) or an upload
// (upTaskID set). The handler is not owned. The paths and addresses of the
// last post are recorded for diagnosis only.
class FileParam {
public:
    static std::shared_ptr<FileParam> download(std::weak_ptr<ITransferProtocol> handler, std::string fileID);
    static std::shared_ptr<FileParam> upload(std::weak_ptr<ITransferProtocol> handler, std::string upTaskID);

    const std::weak_ptr<ITransferProtocol>& handler() const { return handler_; }
    const std::string& strFileID() const { return strFileID_; }
    const std::string& upTaskID() const { return upTaskID_; }
    bool hasHandler(const std::shared_ptr<ITransferProtocol>& handler) const;
    // The transfer id names this registration, as file id or upload-task id.
    bool matches(const std::string& transferID) const;

    void recordDownload(std::string savePath, std::string downUrl);
    void recordUpload(std::string filePath, std::string upUrl);

    bool removed() const { return removed_.load(); }
    void markRemoved() { removed_.store(true); }

private:
    FileParam(std::weak_ptr<ITransferProtocol> handler, std::string fileID, std::string upTaskID);

    std::weak_ptr<ITransferProtocol> handler_;
    std::string strFileID_;
    std::mutex recordMutex_;
    std::string savePath_;
    std::string downUrl_;
    std::string filePath_;
    std::string upUrl_;
    std::string upTaskID_;
    std::atomic<bool> removed_{false};
};

}  // namespace velora::cloud
