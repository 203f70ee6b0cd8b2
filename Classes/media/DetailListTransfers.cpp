/*
 * Builds the record for a single download or upload, hands it to the shared queue and starts that
 * queue, and makes the file that an upload sends. For a download, the caller gets a path from
 * downloadTarget(), checks that there is one, and passes it to download(). For an upload, it calls
 * writeUploadCopy() and gives the resulting path to upload(). No state is kept here between calls;
 * missing item fields are passed on as empty strings.
 */
#include "Classes/media/DetailListTransfers.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/session/content/FreshUploadName.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadCopies.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

std::string userID() { return text(AppContextManagement::shareAppContextManagement().userID()); }

}  // namespace

std::optional<std::string> DetailListTransfers::downloadTarget(const ContentModel& item, const std::string& folder) {
    return LocalFileName::cloudPathIn(folder, text(item.contentName()), text(item.contentID()));
}

void DetailListTransfers::download(const ContentModel& item, const std::string& target, int transferType) {
    // The size arrives as text and is parsed into a number for the record; the suffix is used only
    // to pick the logo.
    auto info = std::make_shared<DownloaderInfo>(target, userID(), text(item.contentID()),
                                                 Value(text(item.contentSize())).longLongValue(),
                                                 Common::sharedManager().getLogoBySuffix(text(item.contentSuffix())),
                                                 transferType);
    auto& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    downloader.addDownloadInfo(info);
    downloader.download();
}

std::optional<std::string> DetailListTransfers::writeUploadCopy(const Bytes& data, const std::string& baseName,
                                                                int row, const std::string& suffix) {
    // With base name "notes.txt" and row 3, the stem is "notes.txt_", fourteen digits of time,
    // then "3". The row follows the time directly, so two rows copied in the same second differ.
    const std::string stem =
        format("%@_%@", baseName, Common::sharedManager().getCurrentTime("yyyyMMddHHmmss")) + std::to_string(row);
    const std::string extension = suffix.empty() ? "" : "." + suffix;
    const std::string documents = Paths::documentsDirectory();
    const auto path = LocalFileName::pathIn(documents, FreshUploadName::stemFor(stem, extension, {documents}), extension);
    auto& files = FileManager::defaultManager();
    // A name that is still taken ends the attempt, because the write below would replace that
    // file.
    if (!path || files.fileExists(*path)) return std::nullopt;
    // The path is announced before the file exists, so the copy is already known to UploadCopies
    // when it appears on disk.
    UploadCopies::shared().willMake(*path);
    if (!files.writeAtomically(*path, data)) return std::nullopt;
    return path;
}

void DetailListTransfers::upload(const std::string& path, const std::string& name, const std::string& catalogID,
                                 const std::string& suffix, int transferType) {
    auto info = std::make_shared<UploadInfo>(userID(), std::nullopt, catalogID,
                                             Common::sharedManager().getLogoBySuffix(suffix), transferType);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, "self file"));
    auto& uploader = Uploader::sharedUploaderWithTarget(nullptr);
    uploader.addUploadInfo(std::move(info));
    uploader.upload();
}

}  // namespace velora::app
