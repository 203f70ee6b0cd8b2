#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

class Uploader;
class UploadTask;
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

    // Puts interrupted upload tasks back in line for one transfer at a time
    // (the restore's way, which the transfer manager's resume of every task
    // shares): of `tasks`, the deferred ones are registered in a row after
    // `beforeRegistering`, and every other one waits, paused and no longer
    // failed, for the queue's next-task choice. With none deferred the
    // queue's first task is resumed and counted as running, so that the
    // next-task choice starts no second transfer beside it.
    static void resumeInLine(Uploader& uploader, const std::vector<std::shared_ptr<UploadTask>>& tasks,
                             const std::string& account, const std::function<void()>& beforeRegistering = {});

private:
    Uploader& uploader_;
    Downloader& downloader_;

    void restoreUploads(const std::string& account);
    void registerDeferredFrom(std::size_t position, const std::string& account);
    void restoreDownloads();
};

}  // namespace velora::app
