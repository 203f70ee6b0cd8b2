#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The stem of the names of files written for upload.
class UploadFileName {
public:
    UploadFileName() = delete;

    // "velora_" and the time as "yyyyMMddHHmmss".
    static std::string now();
};

}  // namespace velora::app
