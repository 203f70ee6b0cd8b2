/*
 * Turns a listed file into an entry of the shared download queue. The file's style code gives a
 * transfer type, and that type decides both whether an existing copy calls for a question and
 * which picture stands for the entry. The caller is expected to consult asksBeforeOverwrite()
 * first, since queue() itself does not look for an existing copy.
 */
#include "Classes/filemanager/folderlist/FolderListDownload.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferType.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The style code is text and is read as a number: "3" gives a video, while a code outside 1 to 3,
// such as "7", counts as a document.
TransferType transferTypeOfListedFile(const CloudFileModel& file) {
    switch (Value(file.fileStyleString()).intValue()) {
    case 1: return TransferTypePhoto;
    case 2: return TransferTypeMusic;
    case 3: return TransferTypeVideo;
    default: return TransferTypeDocument;
    }
}

bool isMusicOrDocument(TransferType type) { return type == TransferTypeMusic || type == TransferTypeDocument; }

}  // namespace

// The result carries no dot: "notes.tar.gz" gives "gz", and both "notes" and "notes." give an
// empty string.
std::string FolderListDownload::suffixOf(const CloudFileModel& file) {
    if (!file.fileSuffix().empty()) return file.fileSuffix();
    const std::string& name = file.fileWebNameString();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

bool FolderListDownload::asksBeforeOverwrite(const CloudFileModel& file) {
    // Tested first, so pictures and videos are answered without a path lookup or disk access.
    if (!isMusicOrDocument(transferTypeOfListedFile(file))) return false;
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(file);
    std::error_code error;
    // With the error code passed in, a failed check returns false instead of throwing, and the
    // file then counts as not present.
    return path && std::filesystem::exists(*path, error);
}

void FolderListDownload::queue(const CloudFileModel& file) {
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(file);
    if (!path) return;
    const TransferType type = transferTypeOfListedFile(file);
    const std::string owner = AppContextManagement::shareAppContextManagement().userID().value_or("");
    const std::int64_t size = Value(file.fileSizeString()).longLongValue();
    std::shared_ptr<DownloaderInfo> info;
    if (isMusicOrDocument(type)) {
        // Music and documents show a logo chosen by suffix; the other branch passes the
        // thumbnail's address instead.
        info = std::make_shared<DownloaderInfo>(*path, owner, file.fileIDString(), size,
                                                Common::sharedManager().getLogoBySuffix(suffixOf(file)), type);
    } else {
        info = std::make_shared<DownloaderInfo>(*path, owner, file.fileIDString(), size,
                                                std::optional<std::string>(file.fileThumbnailURL()), type);
    }
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    // Added before download() is called, so the queue already holds this entry when it is started.
    downloader.addDownloadInfo(info);
    downloader.download();
}

bool FolderListDownload::isQueued(const std::string& contentID) {
    constexpr int kDownloading = 1;
    constexpr int kWaiting = 2;
    const int state = Downloader::sharedDownloaderWithTarget(nullptr).contentStaticOfContentID(contentID);
    // Every other state, finished or unknown, counts as not queued.
    return state == kDownloading || state == kWaiting;
}

}  // namespace velora::app
