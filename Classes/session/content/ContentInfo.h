#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// One registered file of a registration reply (type 5000). `isNeedUpload`
// is 0 when the server already holds the file's bytes.
class ContentInfo {
public:
    const std::string& contentID() const { return contentID_; }
    void setContentID(std::string value) { contentID_ = std::move(value); }
    const std::string& contentName() const { return contentName_; }
    void setContentName(std::string value) { contentName_ = std::move(value); }
    int isNeedUpload() const { return isNeedUpload_; }
    void setIsNeedUpload(int value) { isNeedUpload_ = value; }

private:
    std::string contentID_;
    std::string contentName_;
    int isNeedUpload_ = 0;
};

}  // namespace velora::app
