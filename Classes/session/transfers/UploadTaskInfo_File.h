#pragma once

#include <memory>
#include <vector>

#include "Classes/session/transfers/FileUploadInfo.h"
#include "Classes/session/transfers/UploadTaskInfo.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One task of a progress reply (type 5001): the task and its files.
class UploadTaskInfo_File : public UploadTaskInfo {
public:
    using FileUploadInfos = std::vector<std::shared_ptr<FileUploadInfo>>;

    const FileUploadInfos& fileUploadInfos() const { return fileUploadInfos_; }
    void setFileUploadInfos(FileUploadInfos value) { fileUploadInfos_ = std::move(value); }

private:
    FileUploadInfos fileUploadInfos_;
};

}  // namespace velora::app
