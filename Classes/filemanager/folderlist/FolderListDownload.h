#pragma once

#include <string>

#include "Classes/cloudtree/CloudFileModel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A file of the folder list downloaded to its place on the device, with the
// transfer type of its kind. Main thread only.
class FolderListDownload {
public:
    // The file's suffix, else the part of its name after the last dot: what
    // names its logo in the queue and its icon in the list.
    static std::string suffixOf(const CloudFileModel& file);
    // Music and documents with a copy on the device ask before it is
    // overwritten; pictures and videos go at once.
    static bool asksBeforeOverwrite(const CloudFileModel& file);
    // Queues the file and starts the queue. A name that gives no path on
    // this device cannot be saved: nothing is queued.
    static void queue(const CloudFileModel& file);
    // Its download runs or waits.
    static bool isQueued(const std::string& contentID);
};

}  // namespace velora::app
