#include "probe/TransferProbe.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include "Classes/SignInReport.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferStateRestore.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

namespace velora::testsupport {

using namespace velora::app;

namespace {

constexpr auto kPatience = std::chrono::minutes(10);
// How often a stalled queue is looked at.
constexpr auto kStallCheck = std::chrono::seconds(1);

Uploader& uploader() { return Uploader::sharedUploaderWithTarget(); }
Downloader& downloader() { return Downloader::sharedDownloaderWithTarget(nullptr); }

// Whether any entry of the list names the path.
template <class List, class Path>
bool names(const List& list, const std::string& path, Path pathOf) {
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return pathOf(*entry) == path; });
}

bool uploadKnown(const std::string& path) {
    const Uploader& queue = uploader();
    return names(queue.uploadInfos(), path,
                 [](const UploadInfo& info) {
                     return info.uploadContentInfos().empty() ? std::string() : info.uploadContentInfos().front()->filePath();
                 }) ||
           names(queue.uploadTasks(), path, [](const UploadTask& task) { return task.filePath(); }) ||
           names(queue.finishedTaskInfos(), path, [](const UploadFinishedTask& entry) { return entry.saveFilePath(); });
}

bool downloadKnown(const std::string& path) {
    const Downloader& queue = downloader();
    return names(queue.downloadInfos(), path, [](const DownloaderInfo& info) { return info.savedPath(); }) ||
           names(queue.downloadTaskInfos(), path, [](const DownloadTask& task) { return task.savedPath(); }) ||
           names(queue.finishedTaskInfos(), path, [](const DownloadFinishedTask& entry) { return entry.saveFilePath(); });
}

}  // namespace

int TransferProbe::run() {
    Paths::setDataDirectory(options_.dataFolder);
    if (!signIn()) return 1;
    return moveTransfers();
}

int TransferProbe::moveTransfers() {
    uploader().reloadUploadData();
    downloader().reloadDownloadData();
    queueUploads();
    queueDownloads();
    // The session's own restart of restored tasks, one transfer per queue,
    // which also sends the pending requests.
    TransferStateRestore(uploader(), downloader()).restore(options_.account);

    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!RunLoop::main().runUntil([this] { return queuesEmpty(); }, kStallCheck)) {
        if (std::chrono::steady_clock::now() > deadline) return 2;
        if (!options_.restoreOnly) resumeStalledTasks();
    }
    uploader().saveTaskInfo();
    downloader().saveTaskInfo();
    return 0;
}

bool TransferProbe::signIn() {
    std::ostringstream shown;
    return SignInReport(shown, std::cerr).run(options_.account, options_.password) == 0;
}

void TransferProbe::queueUploads() {
    for (const auto& path : options_.uploads) {
        if (uploadKnown(path)) continue;
        const auto folder = options_.folder.empty() ? std::nullopt : std::optional<std::string>(options_.folder);
        auto info = std::make_shared<UploadInfo>(options_.account, std::nullopt, folder, nullptr, TransferTypeDocument);
        info->addUploadConent(
            std::make_shared<UploadContentInfo>(path, std::filesystem::path(path).filename().string(), ""));
        uploader().addUploadInfo(info);
    }
}

void TransferProbe::queueDownloads() {
    for (const auto& wanted : options_.downloads) {
        const std::string path = Paths::documentsDirectory() + "/" + wanted.name;
        if (downloadKnown(path)) continue;
        downloader().addDownloadInfo(std::make_shared<DownloaderInfo>(path, options_.account, wanted.contentID,
                                                                      wanted.size, UIImageRef(), TransferTypeDocument));
    }
}

void TransferProbe::resumeStalledTasks() {
    Uploader& up = uploader();
    if (!up.hasRunningTask() && !up.hasRunningOffLineTask()) {
        for (const auto& task : up.uploadTasks()) {
            if (!task->isInterrupted()) continue;
            up.resumeUploadTask(task->taskID(), options_.account);
            break;
        }
    }
    Downloader& down = downloader();
    if (down.hasRunningTask()) return;
    for (const auto& task : down.downloadTaskInfos()) {
        if (!task->isInterrupted()) continue;
        down.resumeDownloadTask(task->contentID());
        return;
    }
}

bool TransferProbe::queuesEmpty() const {
    const Uploader& up = uploader();
    const Downloader& down = downloader();
    return up.uploadTasks().empty() && up.uploadInfos().empty() && up.offlineUploadInfo().empty() &&
           down.downloadTaskInfos().empty() && down.downloadInfos().empty();
}

}  // namespace velora::testsupport
