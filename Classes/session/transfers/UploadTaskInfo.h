#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The task part of a registration (type 5000) or progress (type 5001)
// reply, as the reply gives it. Not archived; lives while the upload queue
// handles one reply.
class UploadTaskInfo {
public:
    virtual ~UploadTaskInfo() = default;

    const std::string& taskID() const { return taskID_; }
    void setTaskID(std::string value) { taskID_ = std::move(value); }
    const std::string& uploadURL() const { return uploadURL_; }
    void setUploadURL(std::string value) { uploadURL_ = std::move(value); }

private:
    std::string taskID_;
    std::string uploadURL_;
};

}  // namespace velora::app
