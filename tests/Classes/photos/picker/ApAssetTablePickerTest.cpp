/*
 * Tests the photo grid, from reading an album to handing the marked photos to the upload queue.
 * The fixture fills an album, opens the grid on it, marks photos by taps and runs the upload step
 * directly, then compares the files in the photo, thumbnail and cell folders with the new requests
 * in the uploader. The three folders and the queue share one file name, made of a time stem and
 * the photo's number within the upload. requestsBefore marks where the queue stood, so
 * newRequests() is meaningful only after open() or pressUpload() has set it.
 */
#include "Classes/photos/picker/ApAssetTablePicker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Classes/photos/picker/ApAssetCell.h"
#include "Classes/session/Common.h"
#include "Classes/session/core/LocalPhotoRecord.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/ThumbnailCache.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

namespace fs = std::filesystem;
using testsupport::PhotoLibraryFixture;
using testsupport::Rgba;

constexpr const char* kAlbum = "旅行";

class ApAssetTablePickerTest : public testsupport::TransferScreenFixture {
protected:
    void SetUp() override {
        TransferScreenFixture::SetUp();
        ThumbnailCache::shared().removeAll();
        // The upload writes into these folders and the tests list them, so they have to exist
        // beforehand.
        SyncFolders::create();
        // The target catalog when the grid is opened without a folder. A test that passes a folder
        // expects that one instead.
        session.setPhotoCatalogID(std::string("photo-catalog"));
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        // A pressed upload button prepares the upload a moment later, unless the grid has gone by then.
        screenDriver.keyWindow()->setRootViewController(nullptr);
        // With the window cleared and the fixture's pointer reset, the weak pointer must have
        // expired. A strong reference left elsewhere, such as in a delayed closure, fails the test
        // here.
        const std::weak_ptr<ApAssetTablePicker> gone = grid;
        grid.reset();
        EXPECT_TRUE(gone.expired());
        ThumbnailCache::shared().removeAll();
        TransferScreenFixture::TearDown();
    }

    // Photo i is taken at minute i, written after a fixed 0, so at most ten photos get a valid
    // time. The shade grows by 20 for each photo: photo 4 has a red value of 80.
    static void addPhotos(int count, int width = 64) {
        for (int i = 0; i < count; ++i) {
            const auto shade = static_cast<std::uint8_t>(20 * i);
            PhotoLibraryFixture::addPhoto(kAlbum, "p" + std::to_string(i) + ".jpg", Rgba{shade, 90, 200, 255},
                                          "2013:05:01 09:0" + std::to_string(i) + ":00", width, 48);
        }
    }
    // The enumeration reports later and writes to a local variable by reference, so the settle
    // must come before the variable is read and before the function returns. The block can also be
    // called with a null group, hence the check. The filter then hides movies from the grid. Null
    // comes back if no album has the name.
    AssetsGroupRef album(const std::string& name) {
        AssetsGroupRef found;
        AssetsLibrary().enumerateGroupsWithTypes(
            AssetsGroup::kTypeAll,
            [&](const AssetsGroupRef& group, bool&) {
                if (group && group->valueForProperty(AssetsGroup::kPropertyName).stringValue() == name) found = group;
            },
            [](const ErrorRef&) {});
        screenDriver.settle();
        if (found) found->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
        return found;
    }
    // The folder and the album are set before the grid goes on screen, since it reads its photos
    // while the screen settles. The queue's size is taken last as the base for newRequests().
    void open(std::optional<std::string> folder = std::nullopt) {
        grid->setParentFoldID(std::move(folder));
        grid->setAssetGroup(album(kAlbum));
        screenDriver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(grid));
        screenDriver.settle();
        requestsBefore = uploader.uploadInfos().size();
    }
    // Null for a row that has no cell, as when it is scrolled out of sight, and for a cell of
    // another type.
    std::shared_ptr<ApAssetCell> row(int index) {
        return std::dynamic_pointer_cast<ApAssetCell>(grid->tableView()->cellForRowAtIndexPath(NSIndexPath(index, 0)));
    }
    // Taps in the order given, after scrolling to the photo's row. With four photos in a row,
    // index 3 is in row 0 and index 5 in row 1. A tap flips a mark, so a photo that is already
    // marked would lose it.
    void mark(std::initializer_list<int> indexes) {
        for (int index : indexes) {
            screenDriver.scrollTableToRow(*grid->tableView(), NSIndexPath(index / 4, 0));
            screenDriver.tap(*grid->apAssets()[static_cast<std::size_t>(index)]);
        }
    }
    // The preparation the button runs 0.1 s later, at once, so the
    // requests are seen before the queue takes them.
    void pressUpload() {
        // Taken again at each press, so one test can upload several times and still see just the
        // latest requests.
        requestsBefore = uploader.uploadInfos().size();
        grid->uploadBtnPressed();
    }
    // With two requests counted before and five now, this gives the last three. It relies on the
    // queue not having dropped earlier entries since the count, or the offset would pass the wrong
    // ones or run over the end.
    std::vector<std::shared_ptr<UploadInfo>> newRequests() const {
        return {uploader.uploadInfos().begin() + static_cast<std::ptrdiff_t>(requestsBefore), uploader.uploadInfos().end()};
    }
    // The folder is dereferenced without a check, so it must hold a value.
    static std::set<std::string> filesIn(const std::optional<std::string>& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(*folder)) names.insert(entry.path().filename().string());
        return names;
    }

    std::shared_ptr<ApAssetTablePicker> grid = std::make_shared<ApAssetTablePicker>();
    std::size_t requestsBefore = 0;
};

TEST_F(ApAssetTablePickerTest, NinePhotosFillRowsOfFourAndTapsFlipTheirMarks) {
    addPhotos(9);
    open();
    EXPECT_EQ(grid->title(), "照片选择");
    EXPECT_TRUE(grid->uploadButton()->isEnabled()) << "every asset was read";
    ASSERT_EQ(grid->tableView()->numberOfRowsInSection(0), 3);
    // Nine photos in rows of four leave one for the last row.
    const std::size_t expected[] = {4, 4, 1};
    for (int index = 0; index < 3; ++index) {
        const auto cell = row(index);
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->rowAssets().size(), expected[index]);
        for (std::size_t i = 0; i < cell->rowAssets().size(); ++i) {
            const auto& asset = cell->rowAssets()[i];
            // Cells are 75 wide with a gap of 4, so the four columns start at 4, 83, 162 and 241,
            // and the last one ends at 316.
            EXPECT_EQ(asset->frame(), (CGRect{{4 + 79.0 * static_cast<double>(i), 2}, {75, 75}}));
            EXPECT_NE(asset->thumbnailView()->image(), nullptr) << "a shown row takes its thumbnails";
            EXPECT_EQ(asset->gestureRecognizers().size(), 1u);
        }
    }
    // Row 3 would start at photo 12 of 9, so there is nothing to return for it.
    EXPECT_FALSE(grid->assetsForIndexPath(NSIndexPath(3, 0)));

    const auto& first = *grid->apAssets()[0];
    screenDriver.tap(first);
    EXPECT_TRUE(first.selected());
    EXPECT_FALSE(first.overlayView()->isHidden());
    // Forces a second layout of the same cell. A second tap recognizer on a photo would flip its
    // mark twice for one tap and leave it unchanged.
    row(0)->setNeedsLayout();
    row(0)->layoutIfNeeded();
    EXPECT_EQ(first.gestureRecognizers().size(), 1u) << "a layout pass adds no second recognizer";
    screenDriver.tap(first);
    EXPECT_FALSE(first.selected());
}

TEST_F(ApAssetTablePickerTest, AnEmptyAlbumHasNoRowsAndAnEnabledButton) {
    // The album exists but holds only a movie, which the photo filter hides.
    PhotoLibraryFixture::addMovie(kAlbum, "clip.mov");
    open();
    EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(grid->uploadButton()->isEnabled());
}

TEST_F(ApAssetTablePickerTest, TheUploadButtonFollowsTheNotifications) {
    addPhotos(2);
    open();
    mark({0});
    // Called directly, this shows the state between the press and the preparation: the button is
    // off and the overlay is up.
    grid->uploadBtnDone();
    EXPECT_FALSE(grid->uploadButton()->isEnabled());
    ASSERT_NE(grid->progressHUD(), nullptr);
    EXPECT_NE(screenDriver.viewWithText("加载中..."), nullptr);
    NotificationCenter::defaultCenter().post(Uploader::kUploadSingleFinishedNotification);
    EXPECT_FALSE(grid->uploadButton()->isEnabled()) << "a single upload changes nothing";
    NotificationCenter::defaultCenter().post(Uploader::kUploadTaskFinishedNotification);
    EXPECT_TRUE(grid->uploadButton()->isEnabled());
    EXPECT_EQ(grid->progressHUD(), nullptr);
    // Switched off by hand, so that the next notification is what turns it on again.
    grid->uploadButton()->setEnabled(false);
    NotificationCenter::defaultCenter().post(ApAssetTablePicker::kLoadPhotoFinishedNotification);
    EXPECT_TRUE(grid->uploadButton()->isEnabled());
}

TEST_F(ApAssetTablePickerTest, MarkedPhotosAreWrittenAndQueuedInGridOrder) {
    addPhotos(5);
    open();
    // Marked out of order on purpose: the requests must come out as 0, 1, 3, which is the grid's
    // order and not that of the taps.
    mark({3, 0, 1});
    pressUpload();

    const std::string stem = grid->currentTimeStr();
    EXPECT_EQ(stem.rfind("velora_", 0), 0u);
    // The number after the stem counts the photos of this upload, not their places in the grid, so
    // photo 3 gets number 2.
    const std::set<std::string> names{stem + "0.jpg", stem + "1.jpg", stem + "2.jpg"};
    for (const auto& folder : {SyncFolders::photoFolder(), SyncFolders::thumbnailFolder(), SyncFolders::cellFolder()}) {
        EXPECT_EQ(filesIn(folder), names) << *folder;
    }
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 3u);
    const std::size_t order[] = {0, 1, 3};
    for (std::size_t b = 0; b < 3; ++b) {
        // Request b belongs to grid photo order[b], which is checked through the library URL it
        // carries.
        const auto& info = *requests[b];
        EXPECT_EQ(info.type(), TransferTypePhoto);
        EXPECT_EQ(info.parentCatalogID(), "photo-catalog");
        EXPECT_EQ(info.updateContentID(), "");
        EXPECT_EQ(info.uploadInfoSystemPhotosPath(),
                  grid->apAssets()[order[b]]->asset()->defaultRepresentation().url());
        ASSERT_EQ(info.uploadContentInfos().size(), 1u);
        const auto& content = *info.uploadContentInfos()[0];
        EXPECT_EQ(content.contentName(), stem + std::to_string(b) + ".jpg");
        EXPECT_EQ(content.contentDesc(), "test photo");
        EXPECT_EQ(content.filePath(), *SyncFolders::fileIn(SyncFolders::photoFolder(), content.contentName()));
    }
    for (const auto& asset : grid->apAssets()) EXPECT_FALSE(asset->selected()) << "an upload unmarks what it took";
    EXPECT_TRUE(grid->systemPathArray().empty());

    // A second upload within the same second takes a stem of its own.
    grid->apAssets()[2]->selectedSet(true);
    grid->uploadBtnPressed();
    EXPECT_EQ(grid->currentTimeStr(), stem + "_1");
    // The name is the new stem ending in _1 followed by photo number 0, hence _10.
    EXPECT_TRUE(filesIn(SyncFolders::photoFolder()).count(stem + "_10.jpg"));
}

TEST_F(ApAssetTablePickerTest, AFolderOfTheFileManagerIsTheTarget) {
    addPhotos(1);
    open(std::string("fold-9"));
    mark({0});
    pressUpload();
    ASSERT_EQ(newRequests().size(), 1u);
    EXPECT_EQ(newRequests()[0]->parentCatalogID(), "fold-9");
}

TEST_F(ApAssetTablePickerTest, ARecordedPhotoIsSentFromItsRecordedFileAndReplacesItsCloudCopy) {
    addPhotos(2);
    open();
    // The record is matched by the photo's library URL, so the entry added below has to carry
    // exactly this one.
    const std::string url = grid->apAssets()[1]->asset()->defaultRepresentation().url();
    const std::string recorded = *SyncFolders::fileIn(SyncFolders::photoFolder(), "velora_201201010000000.jpg");
    // The copy its earlier upload left: the queue sends no file that is gone.
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(recorded, Bytes(10, 1)));
    // Added before the upload is pressed, because the preparation looks there for a photo that was
    // sent before. The record supplies the file to send and the ID of the cloud copy to replace.
    session.localPhotoURLArr().append(LocalPhotoRecord{ManagedObjectID{}, std::nullopt, "cid-7", url, recorded});
    mark({1});
    pressUpload();
    EXPECT_EQ(filesIn(SyncFolders::photoFolder()), std::set<std::string>{"velora_201201010000000.jpg"})
        << "a recorded photo writes no files";
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->updateContentID(), "cid-7");
    const auto& content = *requests[0]->uploadContentInfos()[0];
    EXPECT_EQ(content.filePath(), recorded);
    EXPECT_EQ(content.contentName(), "velora_201201010000000.jpg");
}

TEST_F(ApAssetTablePickerTest, NothingMarkedStillHandsTheQueueOver) {
    addPhotos(1);
    open();
    pressUpload();
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "请选择一张或一张以上照片再操作");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确认");
    // No request is made, yet the button and the overlay return to their resting state, so the
    // user can mark a photo and try again.
    EXPECT_TRUE(newRequests().empty());
    EXPECT_TRUE(grid->uploadButton()->isEnabled());
    EXPECT_EQ(grid->progressHUD(), nullptr);
}

TEST_F(ApAssetTablePickerTest, TheWifiRuleRefusesAfterTheFilesAreWritten) {
    addPhotos(1);
    open();
    UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
    // Reachable, but over the mobile network, which is the case the Wi-Fi setting refuses.
    network->setFlags(platform::net::kReachabilityFlagReachable | platform::net::kReachabilityFlagIsWWAN);
    mark({0});
    // Uses the real button and not pressUpload(), since the overlay checked below is put up by the
    // press and not by the preparation.
    screenDriver.tapBarItem(*grid->uploadButton());
    // The delay is in milliseconds and the clock takes seconds. A delay of 100 would advance it by
    // 0.2, safely past the moment the preparation is due.
    screenDriver.clock().advanceSeconds(ApAssetTablePicker::kPrepareDelay.count() / 1000.0 + 0.1);
    screenDriver.settle();
    EXPECT_TRUE(newRequests().empty());
    EXPECT_EQ(filesIn(SyncFolders::photoFolder()).size(), 1u);
    EXPECT_NE(grid->progressHUD(), nullptr) << "the overlay stays";
    EXPECT_FALSE(grid->uploadButton()->isEnabled());
    // The defaults are shared, so the setting is put back for later tests.
    UserDefaults::standardUserDefaults().setBool(false, UpDownloaderCommon::kWifiBackupKey);
}

TEST_F(ApAssetTablePickerTest, OfflineTheOverlayGoesAndTheRequestIsKept) {
    addPhotos(1);
    open();
    network->setFlags(0);
    mark({0});
    pressUpload();
    EXPECT_EQ(grid->progressHUD(), nullptr);
    // Holds when the request is in either place, the normal queue or the offline list.
    EXPECT_FALSE(newRequests().empty() && uploader.offlineUploadInfo().empty()) << "the request is kept";
}

TEST_F(ApAssetTablePickerTest, ANarrowPhotoKeepsItsSizeAndABrokenOneIsLeftOut) {
    // A PNG header claiming 100000 x 100000 pixels, and nothing after it.
    const std::string hugePng = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 1, '\x86', '\xa0', 0, 1, '\x86', '\xa0', 8, 6, 0, 0, 0, '\xa8', 'R', '\x0b', '\xc8'};
    // A case without bytes writes the first half of the original file. The removed case is told
    // apart by its name, so its missing bytes are never used for writing.
    const struct {
        const char* name;
        std::optional<std::string> bytes;  // none: the file is removed
    } broken[] = {{"truncated", std::nullopt}, {"empty", std::string()}, {"not a picture", std::string("hello")},
                  {"huge", hugePng}, {"removed", std::nullopt}};
    addPhotos(1, 100);
    PhotoLibraryFixture::addPhoto(kAlbum, "q.jpg", Rgba{1, 2, 3, 255}, "2013:05:02 09:00:00");
    open();
    const std::string path = PhotoLibraryFixture::pathOf(kAlbum, "q.jpg");
    // Read before the loop damages the file, so the truncated case can be cut from the intact
    // picture.
    const std::string whole = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const auto& c : broken) {
        // The second photo changes after the grid listed it.
        if (std::string(c.name) == "removed") fs::remove(path);
        else std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes.value_or(whole.substr(0, whole.size() / 2));
        // Sets the marks directly, without taps. Each upload clears them, so every pass has to
        // mark both photos again.
        for (int index : {0, 1}) grid->apAssets()[static_cast<std::size_t>(index)]->selectedSet(true);
        pressUpload();
        const auto requests = newRequests();
        ASSERT_EQ(requests.size(), 1u) << c.name << ": the broken photo is left out";
        // The good photo keeps number 0, and the broken one uses up no number and no request.
        EXPECT_EQ(requests[0]->uploadContentInfos()[0]->contentName(), grid->currentTimeStr() + "0.jpg") << c.name;
        EXPECT_FALSE(grid->apAssets()[1]->selected()) << c.name;
        EXPECT_EQ(UIAlertView::visibleAlerts().size(), 0u) << c.name;
    }
    // Five passes leave five files, which also shows that each pass took a stem of its own and
    // overwrote no earlier thumbnail.
    EXPECT_EQ(filesIn(SyncFolders::cellFolder()).size(), std::size(broken)) << "one cell thumbnail per upload, of the good photo";
}

TEST_F(ApAssetTablePickerTest, PictureQualityChoosesStoredBytesOrJpeg) {
    addPhotos(1);
    open();
    const std::string stored = PhotoLibraryFixture::pathOf(kAlbum, "p0.jpg");
    // Runs the same photo through both settings. The first upload unmarks it, so the tap in the
    // second pass marks it again.
    for (int picType : {0, 1}) {
        Common::sharedManager().setPicType(picType);
        mark({0});
        grid->uploadBtnPressed();
        // The stem is read after the press, because each upload sets a new one.
        const auto path = SyncFolders::fileIn(SyncFolders::photoFolder(), grid->currentTimeStr() + "0.jpg");
        EXPECT_EQ(fs::file_size(*path), fs::file_size(stored)) << "a small picture keeps its bytes, picType " << picType;
    }
    // The manager is shared, so the setting goes back to 0 for the tests that follow.
    Common::sharedManager().setPicType(0);
}

}  // namespace
}  // namespace velora::app
