/*
 * Finds a tapped file's local copy or queues its download with the shared downloader. startVideo
 * acts at once, while ask just words a question and downloadAsked does the queuing after the
 * answer. Both startVideo and ask overwrite the one held file, so downloadAsked takes whichever
 * came last. The destination comes from the tree's local path, the same one localCopy checks.
 */
#include "Classes/filemanager/folderlist/TappedFileDownload.h"

#include <algorithm>
#include <memory>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr int kRunning = 1;

}  // namespace

std::optional<std::string> TappedFileDownload::localCopy(const CloudFileModel& file) {
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(file);
    // A path says where the copy would lie, not that it is there, so the disk is asked as well.
    return path && FileManager::defaultManager().fileExists(*path) ? path : std::nullopt;
}

bool TappedFileDownload::isArchive(const CloudFileModel& file) {
    return file.fileSuffix() == "rar" || file.fileSuffix() == "zip";
}

void TappedFileDownload::startVideo(const CloudFileModelRef& video) {
    file_ = video;
    const std::string& id = video->fileIDString();
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    const auto& tasks = downloader.downloadTaskInfos();
    // A video that already has a task is never added again. If its task is not running it is
    // resumed, and if it is running nothing changes; both cases end here.
    if (std::any_of(tasks.begin(), tasks.end(), [&](const auto& task) { return task->contentID() == id; })) {
        if (downloader.contentStaticOfContentID(id) != kRunning) downloader.resumeDownloadTask(id);
        return;
    }
    // The same place the local copy is looked for, so a name cannot lead elsewhere.
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(*video);
    if (!path) return;
    // The size arrives as text and is turned into a number for the downloader. The video's own
    // thumbnail address serves as its picture, where downloadAsked uses a logo.
    downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
        *path, AppContextManagement::shareAppContextManagement().userID().value_or(""), id,
        Value(video->fileSizeString()).longLongValue(), std::optional<std::string>(video->fileThumbnailURL()),
        TransferTypeVideo));
    downloader.download();
}

TappedFileDownload::Question TappedFileDownload::ask(const CloudFileModelRef& file) {
    file_ = file;
    // The title depends on the archive test, and the message has two lines, the name and then the
    // readable size. Nothing is queued yet.
    return {isArchive(*file) ? "是否下载该压缩包" : "是否下载该未知文件",
            "文件名：" + Common::getMovieNameByFullName(file->fileWebNameString()) + "\n" +
                "大小：" + UpDownloaderCommon::sizePresent(Value(file->fileSizeString()).longLongValue())};
}

void TappedFileDownload::downloadAsked() {
    if (!file_) return;
    const CloudFileModel& file = *file_;
    // The path is worked out when the answer comes, not when the question is asked.
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(file);
    if (!path) return;
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
        *path, AppContextManagement::shareAppContextManagement().userID().value_or(""), file.fileIDString(),
        Value(file.fileSizeString()).longLongValue(), Common::sharedManager().getLogoBySuffix(file.fileSuffix()),
        kUnknownType));
    downloader.download();
}

}  // namespace velora::app
