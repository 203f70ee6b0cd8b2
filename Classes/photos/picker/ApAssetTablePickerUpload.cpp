// The grid's upload: the marked photos written to the sync folders and
// handed to the shared upload queue.
#include "Classes/photos/picker/ApAssetTablePicker.h"

#include <cctype>
#include <filesystem>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/backup/BackupPhotoFiles.h"
#include "Classes/session/backup/ImageSynUploadOperation.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

namespace velora::app {

namespace {

// Stem, index and extension: stem "S", index 2 and "JPG" give "S2.JPG".
constexpr const char* kFileNameFormat = "%@%d.%@";

// Whether a folder holds a file of the stem's upload: the stem followed by
// a photo index.
bool stemUsedIn(const std::optional<std::string>& folder, const std::string& stem) {
    if (!folder) return false;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing,
    // and so counts as unused.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
        const std::string name = entry.path().filename().string();
        // The digit test separates related stems: for "S", the file "S0.JPG" counts, but
        // "S_10.JPG" does not, because "_" follows the stem. That file belongs to "S_1".
        if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
            std::isdigit(static_cast<unsigned char>(name[stem.size()]))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Preparing the photos blocks the main thread, so it is put off briefly to let the run loop draw
// the progress display first. Disabling the button keeps a second tap from starting another batch
// meanwhile.
void ApAssetTablePicker::uploadBtnDone() {
    loadProgressHUD();
    uploadButton_->setEnabled(false);
    const std::weak_ptr<ApAssetTablePicker> weak = self();
    prepareTimer_ = RunLoop::main().performAfter(kPrepareDelay, [weak] {
        if (auto grid = weak.lock()) grid->uploadBtnPressed();
    });
}

void ApAssetTablePicker::uploadBtnPressed() {
    if (!UpDownloaderCommon::hasNetWork()) setProgressHUDHide();
    // One stem serves the whole batch and must be set before the first photo is prepared: the
    // files are written under it now, and requestFor builds the same names from it later.
    currentTimeStr_ = freeStem(Common::sharedManager().getUPloadFileName());
    int taken = 0;
    for (const auto& asset : apAssets_) {
        if (!asset->selected()) continue;
        // Only a prepared photo advances the index. If the second of three marked photos is
        // unreadable, the other two get 0 and 1. The mark is cleared in either case.
        if (prepareAsset(*asset, taken)) ++taken;
        asset->selectedSet(false);
    }
    // Reached both when nothing was marked and when no marked photo could be read.
    if (taken == 0) {
        setProgressHUDHide();
        uploadButton_->setEnabled(true);
        Common::showAlertView("", kNothingMarkedText, {}, std::string(kConfirmTitle), std::nullopt);
    }
    upload(taken);
    removeEditToolBar();
}

// A photo that cannot be read or decoded takes no index, so no request
// names a file that was never written.
bool ApAssetTablePicker::prepareAsset(ApAsset& asset, int index) {
    // All three versions are made before anything is recorded, so a failure leaves neither a file
    // nor an address behind.
    const auto data = imageData(asset.asset());
    const auto files = data ? BackupPhotoFiles::make(*data, Common::sharedManager().picType()) : std::nullopt;
    if (!files) return false;
    const std::string address = asset.asset()->defaultRepresentation().url();
    const std::string extension = BackupPhotoFiles::extensionOf(address);
    // Added exactly when the method returns true, so the address's position equals the index as
    // long as the list was empty when the batch began. upload() relies on this pairing.
    systemPathArray_.push_back(address);
    // Yields a content ID rather than a yes or no. When one is found the photo is already on
    // record, so no files are written, yet it still uses up its index.
    if (!Common::sharedManager().isNeedUpload(address)) {
        writeToLocal(files->photo, index, extension);
        writeThumbnailToLocal(files->thumbnail, index, extension);
        writeCellThumbnailToLocal(files->cell, index, extension);
    }
    return true;
}

std::optional<Bytes> ApAssetTablePicker::imageData(const AssetRef& asset) {
    if (!asset) return std::nullopt;
    return ImageSynUploadOperation::imageData(asset);
}

void ApAssetTablePicker::writeToLocal(const Bytes& data, int index, const std::string& extension) const {
    writeInto(SyncFolders::photoFolder(), data, index, extension);
}

void ApAssetTablePicker::writeThumbnailToLocal(const Bytes& data, int index, const std::string& extension) const {
    writeInto(SyncFolders::thumbnailFolder(), data, index, extension);
}

void ApAssetTablePicker::writeCellThumbnailToLocal(const Bytes& data, int index, const std::string& extension) const {
    writeInto(SyncFolders::cellFolder(), data, index, extension);
}

// Without a usable path the write is skipped silently. Otherwise any file of that name is removed
// first, then the new one is written atomically, so a half-written picture does not appear under
// the final name.
void ApAssetTablePicker::writeInto(const std::optional<std::string>& folder, const Bytes& data, int index,
                                   const std::string& extension) const {
    const auto path = SyncFolders::fileIn(folder, fileName(index, extension));
    if (!path) return;
    const FileManager& files = FileManager::defaultManager();
    files.removeItem(*path);
    files.writeAtomically(*path, data);
}

std::string ApAssetTablePicker::fileName(int index, const std::string& extension) const {
    return format(kFileNameFormat, currentTimeStr_, index, extension);
}

// All three folders are checked because a photo has the same name in each. If any holds "S0.JPG",
// "S" is taken and "S_1" is tried; if "S_10.JPG" exists too, the result is "S_2".
std::string ApAssetTablePicker::freeStem(const std::string& stem) const {
    const auto used = [](const std::string& candidate) {
        return stemUsedIn(SyncFolders::photoFolder(), candidate) ||
               stemUsedIn(SyncFolders::thumbnailFolder(), candidate) ||
               stemUsedIn(SyncFolders::cellFolder(), candidate);
    };
    std::string candidate = stem;
    for (int suffix = 1; used(candidate); ++suffix) candidate = stem + "_" + std::to_string(suffix);
    return candidate;
}

void ApAssetTablePicker::upload(int count) {
    // The addresses are dropped here as well, or they would shift the positions of the next batch.
    if (!UpDownloaderCommon::allowUploadBackup()) {
        systemPathArray_.clear();
        return;
    }
    Uploader& uploader = Uploader::sharedUploaderWithTarget(this);
    // Bounded by both numbers, so an index without an address is not read. All requests are queued
    // before the uploader is started.
    for (int index = 0; index < count && index < static_cast<int>(systemPathArray_.size()); ++index) {
        uploader.addUploadInfo(requestFor(systemPathArray_[static_cast<std::size_t>(index)], index));
    }
    systemPathArray_.clear();
    Common::sharedManager().addUploadTaskJudgment();
    uploader.upload();
}

// Repeats the lookup made in prepareAsset and takes one of two routes: a photo on record is sent
// from its recorded file as an update, a new one from the file just written to the photo folder.
std::shared_ptr<UploadInfo> ApAssetTablePicker::requestFor(const std::string& address, int index) {
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    Common& common = Common::sharedManager();
    const std::string extension = BackupPhotoFiles::extensionOf(address);
    const auto contentID = common.isNeedUpload(address);
    std::string filePath;
    std::string contentName;
    if (contentID) {
        // The loop does not stop at a match, so with several records for one ID the last decides
        // the path.
        for (const auto& record : app.localPhotoURLArr().records()) {
            if (record.contentID == contentID) filePath = record.picDocumentPath.value_or("");
        }
        // Keeps what follows the last slash. Without a slash, rfind gives npos, which plus 1 wraps
        // to 0, so the whole string is kept.
        contentName = filePath.substr(filePath.rfind('/') + 1);
        ConsoleLog::debug("fileName ===== " + contentName);
    } else {
        // Stem, index and extension are those used for writing, so this names the same file.
        contentName = fileName(index, extension);
        filePath = SyncFolders::fileIn(SyncFolders::photoFolder(), contentName).value_or("");
    }
    // The fallback is stored in the member, so later requests and parentFoldID() see the catalog's
    // ID too.
    if (!parentFoldID_) parentFoldID_ = app.photoCatalogID();
    auto info = std::make_shared<UploadInfo>(app.userID().value_or(""), std::nullopt, parentFoldID_,
                                             common.getLogoBySuffix(extension), TransferTypePhoto);
    if (contentID) info->setUpdateContentID(*contentID);
    info->addUploadConent(std::make_shared<UploadContentInfo>(filePath, contentName, kPhotoDescription));
    info->setUploadInfoSystemPhotosPath(address);
    return info;
}

}  // namespace velora::app
