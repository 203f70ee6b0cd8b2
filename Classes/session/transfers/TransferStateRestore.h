#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

class Uploader;
class Downloader;

// After a sign-in has read both queues back from their archives: restarts
// the interrupted transfers so that each queue runs one at a time. Upload
// tasks: the deferred ones are registered in a row; otherwise the first
// started task that is paused or failed is resumed, and every other one is
// set to wait for the queue's own next-task choice. Download tasks: the
// first started one that is paused or failed is resumed and the later ones
// wait. Then each queue posts again the requests it read back that have no
// task yet, counted as a new batch, and starts its next task when none runs.
// Main thread.
class TransferStateRestore {
public:
    TransferStateRestore(Uploader& uploader, Downloader& downloader) : uploader_(uploader), downloader_(downloader) {}

    void restore(const std::string& account);

private:
    Uploader& uploader_;
    Downloader& downloader_;

    void restoreUploads(const std::string& account);
    void restoreUploadsFrom(std::size_t position, const std::string& account);
    void registerDeferredFrom(std::size_t position, const std::string& account);
    void restoreDownloads();
};

}  // namespace velora::app
