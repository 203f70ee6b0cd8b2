#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// One file of a progress reply (type 5001): its name, the bytes the server
// holds ("pgs", decimal text as it came) and its content id.
class FileUploadInfo {
public:
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string value) { fileName_ = std::move(value); }
    const std::string& pgs() const { return pgs_; }
    void setPgs(std::string value) { pgs_ = std::move(value); }
    const std::string& contentID() const { return contentID_; }
    void setContentID(std::string value) { contentID_ = std::move(value); }

private:
    std::string fileName_;
    std::string pgs_;
    std::string contentID_;
};

}  // namespace velora::app
