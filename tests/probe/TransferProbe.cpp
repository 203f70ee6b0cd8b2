#include "probe/TransferProbe.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "Classes/SignInReport.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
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

bool hasArchive(const char* suffix) {
    const auto path = TransferQueueArchive(suffix, [] { return Dict::make(); }).path();
    return path && std::filesystem::exists(*path);
}

}  // namespace

int TransferProbe::run() {
    Paths::setDataDirectory(options_.dataFolder);
    if (!signIn()) return 1;
    const bool firstUploads = !hasArchive(Uploader::kArchiveSuffix);
    const bool firstDownloads = !hasArchive(Downloader::kArchiveSuffix);
    uploader().reloadUploadData();
    downloader().reloadDownloadData();
    // The session's own restart of restored tasks, one transfer per queue.
    TransferStateRestore(uploader(), downloader()).restore(options_.account);
    if (firstUploads) queueUploads();
    if (firstDownloads) queueDownloads();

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
        auto info = std::make_shared<UploadInfo>(options_.account, std::nullopt, std::nullopt, nullptr, TransferTypeDocument);
        info->addUploadConent(
            std::make_shared<UploadContentInfo>(path, std::filesystem::path(path).filename().string(), ""));
        uploader().addUploadInfo(info);
    }
    if (!options_.uploads.empty()) uploader().upload();
}

void TransferProbe::queueDownloads() {
    for (const auto& wanted : options_.downloads) {
        downloader().addDownloadInfo(std::make_shared<DownloaderInfo>(Paths::documentsDirectory() + "/" + wanted.name,
                                                                      options_.account, wanted.contentID, wanted.size,
                                                                      UIImageRef(), TransferTypeDocument));
    }
    if (!options_.downloads.empty()) downloader().download();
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
