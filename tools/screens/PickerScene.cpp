/*
 * Fills the device's picture folder with two albums of dated, single-colour photos, then shows the
 * picker screens one after another in a popover over the host and passes each to the writer
 * callback. The library is seeded first, since the album list and grid read it. present() replaces
 * the popover each time, so only the current one is kept, and the last is dismissed at the end.
 * The library's authorization is shared state, changed for one picture and then set back.
 */
#include "tools/screens/PickerScene.h"

#include <filesystem>

#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/picker/ApAssetTablePicker.h"
#include "Classes/photos/movies/CloudMovieViewController.h"
#include "Classes/photos/picker/TakePhotoUploadViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/ExifMetadata.h"
#include "platform/stores/JpegExifWriter.h"
#include "platform/stores/ThumbnailCache.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

constexpr CGRect kPickerAnchor{{0, 40}, {100, 76}};
constexpr CGSize kPickerSize{320, 480};
constexpr CGSize kMenuSize{284, 220};
constexpr std::uint32_t kFamilyColours[] = {0xfdd835, 0x00897b};

void settlePopover() { ScreensLoopback::runFor(300); }

// Writes a 160 by 120 JPEG of one opaque colour with an EXIF date. The day is put after a fixed
// "0", so it must be from 1 to 9: day 3 gives "2013:05:03 10:00:00".
void writePhoto(const std::filesystem::path& path, std::uint32_t rgb, int day) {
    auto bitmap = graphics::Bitmap::create(160, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) bitmap->row(y)[x] = 0xff000000u | rgb;
    }
    bitmap->markDirty();
    const auto jpeg = graphics::JpegCodec::encode(Image(std::move(bitmap)), 0.9);
    const std::string taken = "2013:05:0" + std::to_string(day) + " 10:00:00";
    const auto dated = stores::JpegExifWriter::withExif(*jpeg, stores::ExifMetadata::blockWithDate(taken));
    std::filesystem::create_directories(path.parent_path());
    FileManager::defaultManager().writeAtomically(path.string(), *dated);
}

}  // namespace

bool PickerScene::writeScreens(const Writer& write) {
    seedLibrary();
    bool written = writeAlbumScreens(write);

    present(std::make_shared<app::TakePhotoUploadViewController>(), kMenuSize);
    written = write("upload-menu.png", *popover_->contentViewController()->view()) && written;

    // The video screen's movie picker, which titles its screens.
    auto videos = std::make_shared<app::CloudMovieViewController>();
    // Called for the popover it leaves in the screen; that popover's content is then shown in this
    // scene's own popover, at the size of the other pickers. `videos` stays alive until the
    // pictures are done.
    videos->helaoban();
    present(videos->popover()->contentViewController(), kPickerSize);
    written = write("movie-picker.png", *popover_->contentViewController()->view()) && written;

    // Set before the picker is made, so that it meets the refusal from the start.
    stores::AssetsLibrary::setAuthorizationStatus(stores::AssetsLibrary::AuthorizationStatus::Denied);
    present(std::make_shared<UINavigationController>(std::make_shared<app::ApAlbumPickerController>()), kPickerSize);
    written = write("album-refused.png", *popover_->contentViewController()->view()) && written;
    // Set back even when the picture failed, as the status belongs to the whole process.
    stores::AssetsLibrary::setAuthorizationStatus(stores::AssetsLibrary::AuthorizationStatus::Authorized);

    popover_->dismissPopoverAnimated(false);
    popover_.reset();
    settlePopover();
    return written;
}

void PickerScene::seedLibrary() const {
    const std::filesystem::path pictures = stores::DeviceStorePaths::picturesDirectory();
    // With the error code given, a folder that cannot be removed does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(pictures, ignored);
    // The names are used again with other contents, such as DSC_0.JPG, so thumbnails kept from
    // earlier files must go.
    stores::ThumbnailCache::shared().removeAll();
    // Day 1 + i makes the dates follow the numbers: DSC_0 is taken on 1 May and DSC_5 on 6 May,
    // which gives the oldest-first order.
    for (int i = 0; i < kTravelCount; ++i) writePhoto(pictures / "旅行" / ("DSC_" + std::to_string(i) + ".JPG"), kTravelColours[i], 1 + i);
    for (int i = 0; i < 2; ++i) writePhoto(pictures / "家人" / ("IMG_" + std::to_string(i) + ".JPG"), kFamilyColours[i], 1 + i);
    // Text under a movie's name: enough for an entry in the album, not something to play.
    FileManager::defaultManager().writeAtomically((pictures / "家人" / "clip.mov").string(),
                                                  std::string_view("ftyp qt  movie bytes"));
}

// Dismisses the former popover, if there is one, before its pointer is replaced. Nothing is
// animated, and the run at the end lets the content load before the caller writes its picture.
void PickerScene::present(const std::shared_ptr<UIViewController>& content, CGSize size) {
    if (popover_) popover_->dismissPopoverAnimated(false);
    popover_ = std::make_shared<UIPopoverController>(content);
    popover_->setPopoverContentSize(size);
    popover_->presentPopoverFromRect(kPickerAnchor, *host_.view(), UIPopoverArrowDirectionUp, false);
    settlePopover();
}

bool PickerScene::writeAlbumScreens(const Writer& write) {
    auto albums = std::make_shared<app::ApAlbumPickerController>();
    auto navigation = std::make_shared<UINavigationController>(albums);
    present(navigation, kPickerSize);
    bool written = write("album-list.png", *navigation->view());

    // The album is found by its name, so the order of the rows does not matter. Row numbers index
    // assetGroups() directly.
    for (int row = 0; row < albums->tableView()->numberOfRowsInSection(0); ++row) {
        const auto& group = albums->assetGroups()[static_cast<std::size_t>(row)];
        if (group->valueForProperty(stores::AssetsGroup::kPropertyName).stringValue() != "旅行") continue;
        albums->tableViewDidSelectRowAtIndexPath(*albums->tableView(), NSIndexPath(row, 0));
    }
    settlePopover();
    auto grid = std::dynamic_pointer_cast<app::ApAssetTablePicker>(navigation->topViewController());
    // If the album was not found, the list is still on top and the cast gives null. Three photos
    // are needed because the one at index 2 is marked below.
    if (!grid || grid->apAssets().size() < 3) return false;
    grid->apAssets()[0]->selectedSet(true);
    grid->apAssets()[2]->selectedSet(true);
    settlePopover();
    return write("asset-grid.png", *navigation->view()) && written;
}

}  // namespace velora::screens
