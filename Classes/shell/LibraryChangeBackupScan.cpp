#include "Classes/shell/LibraryChangeBackupScan.h"

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/Asset.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/stores/AssetsLibrary.h"

namespace velora::app {

namespace {

// Whether each recorded address's first record carries a content id: true
// for the photos Common::isNeedUpload finds uploaded. One table for the
// whole library, where a lookup per photo would walk the records once per
// photo on the main thread.
std::unordered_map<std::string, bool> uploadedByPhotoURL() {
    const std::vector<LocalPhotoRecord> records =
        AppContextManagement::shareAppContextManagement().localPhotoURLArr().records();
    std::unordered_map<std::string, bool> uploaded;
    uploaded.reserve(records.size());
    for (const LocalPhotoRecord& record : records) {
        if (record.photoURL) uploaded.try_emplace(*record.photoURL, record.contentID.has_value());
    }
    return uploaded;
}

}  // namespace

void LibraryChangeBackupScan::arm() {
    isEnterBackground_ = true;
    isFirstBackFlag_ = false;
}

void LibraryChangeBackupScan::assetsLibraryDidChange() {
    if (!isEnterBackground_) return;
    if (!AppContextManagement::shareAppContextManagement().userID() || !BackupSettings::isOn()) return;
    if (isFirstBackFlag_) return;
    isFirstBackFlag_ = true;
    Common::sharedManager().suspendedBackupOperation();
    scan();
}

// Complete at the end of the listing rather than when the count reaches the
// group's total, which a file coming or going meanwhile would never meet.
void LibraryChangeBackupScan::scan() {
    auto photos = std::make_shared<std::vector<AssetRef>>();
    std::weak_ptr<LibraryChangeBackupScan> weak = weak_from_this();
    AssetsLibrary().enumerateGroupsWithTypes(
        AssetsGroup::kTypeSavedPhotos,
        [weak, photos](const AssetsGroupRef& group, bool&) {
            auto self = weak.lock();
            if (!self) return;
            if (!group) {
                std::vector<AssetRef> kept = photosToBackUp(std::move(*photos));
                if (kept.empty()) self->reportNothingToBackUp();
                else self->handOver(std::move(kept));
                return;
            }
            group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
            group->enumerateAssets([&photos](const AssetRef& asset, std::size_t, bool&) {
                if (asset && asset->valueForProperty(Asset::kPropertyType).stringValue() == Asset::kTypePhoto) {
                    photos->push_back(asset);
                }
            });
        },
        [](const ErrorRef&) {});
}

std::vector<AssetRef> LibraryChangeBackupScan::photosToBackUp(std::vector<AssetRef> photos) {
    const std::unordered_map<std::string, bool> uploaded = uploadedByPhotoURL();
    const OptionalText backingUp = AppContextManagement::shareAppContextManagement().systemPathOfPhotoBackuping();
    std::erase_if(photos, [&](const AssetRef& photo) {
        const std::string url = photo->defaultRepresentation().url();
        const auto found = uploaded.find(url);
        return (found != uploaded.end() && found->second) || url == backingUp;
    });
    return photos;
}

// The wait is a timer: the library's listings run on the main run loop,
// which must go on serving meanwhile.
void LibraryChangeBackupScan::handOver(std::vector<AssetRef> photos) {
    disarm();
    RunLoop::main().performAfter(
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(kHandOverDelay)),
        [weak = weak_from_this(), photos = std::move(photos)]() mutable {
            if (weak.lock()) Common::sharedManager().addNewTaskToBackupOperation(std::move(photos));
        });
}

void LibraryChangeBackupScan::reportNothingToBackUp() {
    Common::sharedManager().stopCheckBackupState();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    session.setBackupTotalNum(0);
    session.setBackupingNum(0);
    session.setIsBackupFinished(true);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(BackupSettings::kBackupFinishReloadUINotification);
    center.post(Uploader::kAutomaticBackupTaskFinishedNotification);
    center.post(Uploader::kUploadTaskStatusChangeNotification);
    disarm();
}

void LibraryChangeBackupScan::disarm() {
    isFirstBackFlag_ = false;
    isEnterBackground_ = false;
}

}  // namespace velora::app
