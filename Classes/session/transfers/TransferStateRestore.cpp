#include "Classes/session/transfers/TransferStateRestore.h"

#include <vector>

#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/Namespace.h"

namespace velora::app {

void TransferStateRestore::restore(const std::string& account) {
    if (uploader_.taskCount() != 0 || downloader_.taskCount() != 0) {
        restoreUploads(account);
        restoreDownloads();
    }
    uploader_.repostPendingRequests();
    downloader_.restartPendingRequests();
}

void TransferStateRestore::restoreUploads(const std::string& account) {
    const Uploader::Tasks tasks = uploader_.uploadTasks();
    for (std::size_t position = 0; position < tasks.size(); ++position) {
        UploadTask& task = *tasks[position];
        if (task.isOfflineTask()) {
            registerDeferredFrom(position, account);
            return;
        }
        if (!task.isInterrupted()) continue;
        if (uploader_.hasRunningTask() || uploader_.hasRunningOffLineTask()) {
            task.setStarted(false);
            task.setPaused(false);
            task.setFailed(false);
        } else if (tasks.size() == 1) {
            uploader_.resumeUploadTask(task.taskID(), account);
            task.setPaused(false);
        } else {
            restoreUploadsFrom(position, account);
            return;
        }
    }
}

// The later non-deferred tasks run after the row, one at a time.
void TransferStateRestore::registerDeferredFrom(std::size_t position, const std::string& account) {
    const Uploader::Tasks tasks = uploader_.uploadTasks();
    std::vector<std::string> paths{tasks[position]->filePath()};
    for (std::size_t later = position + 1; later < tasks.size(); ++later) {
        UploadTask& task = *tasks[later];
        if (task.isOfflineTask()) {
            paths.push_back(task.filePath());
        } else {
            task.setStarted(false);
            task.setPaused(false);
            task.setFailed(false);
        }
    }
    uploader_.beginOffLineTasksArray(paths, account);
}

// The first task of the list is resumed and marked started, so that the
// queue's next-task choice, which passes over a task whose resume is on its
// way, starts no second transfer beside it.
void TransferStateRestore::restoreUploadsFrom(std::size_t position, const std::string& account) {
    const Uploader::Tasks tasks = uploader_.uploadTasks();
    std::vector<std::string> deferred;
    for (std::size_t later = position; later < tasks.size(); ++later) {
        UploadTask& task = *tasks[later];
        if (task.isOfflineTask()) {
            deferred.push_back(task.filePath());
        } else {
            task.setStarted(false);
            task.setPaused(true);
            task.setFailed(false);
        }
    }
    if (!deferred.empty()) {
        uploader_.beginOffLineTasksArray(deferred, account);
        return;
    }
    UploadTask& first = *tasks.front();
    uploader_.resumeUploadTask(first.taskID(), account);
    first.setPaused(false);
    first.setStarted(true);
}

void TransferStateRestore::restoreDownloads() {
    const Downloader::Tasks tasks = downloader_.downloadTaskInfos();
    for (std::size_t position = 0; position < tasks.size(); ++position) {
        DownloadTask& task = *tasks[position];
        if (!task.isInterrupted()) continue;
        if (downloader_.hasRunningTask()) {
            task.setStarted(false);
            continue;
        }
        downloader_.resumeDownloadTask(task.contentID());
        task.setPaused(false);
        task.setFailed(false);
        for (std::size_t later = position + 1; later < tasks.size(); ++later) {
            tasks[later]->setStarted(false);
            tasks[later]->setFailed(false);
        }
        return;
    }
}

}  // namespace velora::app
