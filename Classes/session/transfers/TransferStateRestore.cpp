/*
 * Gets both transfer queues moving again after a sign-in. The pass over existing tasks first puts
 * their state flags in order and resumes or registers what should run; only then are the requests
 * without a task posted again, so that the queues see what already runs. Uploads are walked until
 * a deferred task or a resumable one settles the rest of the queue, while downloads stop at the
 * first one resumed. The flags set on the tasks are the shared state by which later choices tell
 * running from waiting.
 */
#include "Classes/session/transfers/TransferStateRestore.h"

#include <vector>

#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/Namespace.h"

namespace velora::app {

void TransferStateRestore::restore(const std::string& account) {
    // One queue with tasks is enough to restore both, as an empty queue simply falls through its
    // loop.
    if (uploader_.taskCount() != 0 || downloader_.taskCount() != 0) {
        restoreUploads(account);
        restoreDownloads();
    }
    // Outside the condition, because an archive may hold requests although neither queue has a
    // task.
    uploader_.repostPendingRequests();
    downloader_.restartPendingRequests();
}

void TransferStateRestore::restoreUploads(const std::string& account) {
    // The loop walks its own copy of the list, so a resume that changes the queue does not disturb
    // the positions.
    const Uploader::Tasks tasks = uploader_.uploadTasks();
    for (std::size_t position = 0; position < tasks.size(); ++position) {
        UploadTask& task = *tasks[position];
        // The first deferred task settles everything from its position on, so the walk ends here.
        if (task.isOfflineTask()) {
            registerDeferredFrom(position, account);
            return;
        }
        if (!task.isInterrupted()) continue;
        // Something already runs, so the interrupted task goes back to plain waiting. With started
        // cleared it counts as neither running nor interrupted.
        if (uploader_.hasRunningTask() || uploader_.hasRunningOffLineTask()) {
            task.setStarted(false);
            task.setPaused(false);
            task.setFailed(false);
        } else if (tasks.size() == 1) {
            uploader_.resumeUploadTask(task.taskID(), account);
            task.setPaused(false);
        } else {
            // Hands over only the tasks from this position on; those before it were not
            // interrupted and keep their flags.
            resumeInLine(uploader_, Uploader::Tasks(tasks.begin() + static_cast<std::ptrdiff_t>(position), tasks.end()),
                         account);
            return;
        }
    }
}

// The later non-deferred tasks run after the row, one at a time.
void TransferStateRestore::registerDeferredFrom(std::size_t position, const std::string& account) {
    const Uploader::Tasks tasks = uploader_.uploadTasks();
    // With a queue of A, deferred D1, B, deferred D2 and position 1, the row gets the paths of D1
    // and D2, B is set to wait, and A is left as it is.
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

void TransferStateRestore::resumeInLine(Uploader& uploader, const std::vector<std::shared_ptr<UploadTask>>& tasks,
                                        const std::string& account, const std::function<void()>& beforeRegistering) {
    std::vector<std::string> deferred;
    for (const auto& task : tasks) {
        if (task->isOfflineTask()) {
            deferred.push_back(task->filePath());
        } else {
            task->setStarted(false);
            task->setPaused(true);
            task->setFailed(false);
        }
    }
    if (!deferred.empty()) {
        // The callback is empty by default, and calling an empty std::function throws.
        if (beforeRegistering) beforeRegistering();
        uploader.beginOffLineTasksArray(deferred, account);
        // The registered row is what runs next, so no single task is resumed beside it.
        return;
    }
    if (uploader.uploadTasks().empty()) return;
    UploadTask& first = *uploader.uploadTasks().front();
    uploader.resumeUploadTask(first.taskID(), account);
    // The loop above may have left this task paused and not started; both flags must change for
    // isRunning() to hold.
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
        // Later downloads lose their started and failed flags, whether interrupted or not, so that
        // they wait behind the resumed one.
        for (std::size_t later = position + 1; later < tasks.size(); ++later) {
            tasks[later]->setStarted(false);
            tasks[later]->setFailed(false);
        }
        return;
    }
}

}  // namespace velora::app
