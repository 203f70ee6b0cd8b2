#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// One row of the transfer manager: which queue list ("TaskType") and where
// in it ("TaskSubscript"). It points into the list by index, so it holds
// only until that list changes; the screen rebuilds every row on each
// refresh and resolves the index when it uses it.
struct TransferRow {
    static constexpr const char* kDownloadTask = "DownloadTask";
    static constexpr const char* kUploadTask = "UploadTask";
    static constexpr const char* kDownloadFinishedTask = "DownloadFinishedTask";
    static constexpr const char* kUploadFinishedTask = "UploadFinishedTask";

    std::string taskType;
    int taskSubscript = 0;
    // Finished rows: the record's completion time, or empty.
    std::string completionTime;
};

}  // namespace velora::app
