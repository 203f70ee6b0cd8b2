/*
 * Drives the image picker as a user would and checks what its delegate receives: photos, copied
 * movies, cancels and camera captures. A test presents the picker from a host controller or in a
 * popover, the driver opens albums and taps tiles, and the recording delegate stores the result
 * and dismisses the picker. Movies take a longer path: they are copied in pieces to the temporary
 * directory, handed over as a file URL, and removed once the delegate returns. The library, the
 * delegate and the driver are shared through the fixture, so a test that picks twice clears the
 * delegate's record between picks.
 */
#include "platform/ui/picker/UIImagePickerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/LibraryImage.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/picker/PLCropOverlayBottomBar.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/foundation/GatedPipe.h"
#include "support/foundation/PatternedBytes.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/graphics/ReferenceImage.h"

namespace velora::platform::ui {
namespace {

using testing::UIDriver;
using testsupport::PhotoLibraryFixture;
using testsupport::ReferenceImage;
using testsupport::Rgba;
using Source = UIImagePickerController::SourceType;

// Stores what the picker reports and then dismisses it without animation, which leaves the host
// free to present the next one.
struct RecordingDelegate : UIImagePickerControllerDelegate {
    DictRef info;
    // A movie's bytes as the delegate found them: its copy lasts until it returns.
    std::optional<Bytes> movie;
    int cancels = 0;
    std::vector<std::string> willShow;
    void imagePickerController(UIImagePickerController& picker, const DictRef& picked) override {
        info = picked;
        const std::string url = picked->get(UIImagePickerController::kMediaURLKey).string();
        if (url.starts_with("file://")) movie = FileManager::defaultManager().contentsAtPath(url.substr(7));
        picker.dismissModalViewControllerAnimated(false);
    }
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override {
        ++cancels;
        picker.dismissModalViewControllerAnimated(false);
    }
    // Collects titles in the order the screens appear, so a test can compare the whole navigation
    // path.
    void navigationControllerWillShowViewController(UINavigationController&, UIViewController& shown,
                                                    bool) override {
        willShow.push_back(shown.title());
    }
};

// Depth first, by class name, as applications search the camera's views.
std::shared_ptr<UIView> findByClassName(const std::shared_ptr<UIView>& view, const std::string& name) {
    // typeid on a reference to a polymorphic object gives its dynamic class, so a subclass is
    // matched by its own name and not as UIView.
    const UIView& shown = *view;
    if (unqualifiedClassName(typeid(shown)) == name) return view;
    for (const auto& subview : view->subviews())
        if (auto found = findByClassName(subview, name)) return found;
    return nullptr;
}

// Sets up a small library with a known content and a host controller to present from. Tests rely
// on the counts, dates and sizes given in SetUp.
class UIImagePickerControllerTest : public ::testing::Test {
protected:
    PhotoLibraryFixture library;
    UIDriver driver;
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override {
        // A layout finding after a driver action fails the test without stopping it.
        driver.checkLayoutAfterEachAction([](const std::string& findings) { ADD_FAILURE() << findings; });
        library.addPhoto("", "IMG_0001.JPG", {200, 40, 40, 255}, "2013:01:01 10:00:00");
        // Holiday mixes two photos with a movie and Films has movies alone, so the album counts
        // reveal whether the media type filter works. The dates put beach.jpg before dunes.jpg,
        // and the 48 by 64 size of dunes.jpg tells the two apart once picked.
        library.addPhoto("Holiday", "beach.jpg", {40, 120, 220, 255}, "2013:02:01 10:00:00");
        library.addPhoto("Holiday", "dunes.jpg", {230, 190, 60, 255}, "2013:02:02 10:00:00", 48, 64);
        library.addMovie("Holiday", "waves.mov");
        library.addMovie("Films", "first.mov");
        library.addMovie("Films", "second.mp4");
        // The host has to be in the window before it can present a picker modally.
        driver.keyWindow()->setRootViewController(host);
        driver.settle();
    }

    // The camera switch is static and outlives the fixture. Resetting it here also covers a test
    // that left early on a failed assertion.
    void TearDown() override { UIImagePickerController::setSourceTypeAvailable(Source::Camera, false); }

    // Source, media types and delegate are set before the picker is presented, and the loop is
    // settled so that its first screen is ready for the driver. Without a second argument it
    // offers photos alone.
    std::shared_ptr<UIImagePickerController> presentPicker(Source source, std::vector<std::string> types = {
                                                                              UIImagePickerController::kMediaTypeImage}) {
        auto picker = std::make_shared<UIImagePickerController>();
        picker->setSourceType(source);
        picker->setMediaTypes(std::move(types));
        picker->setDelegate(delegate);
        host->presentModalViewController(picker, false);
        driver.settle();
        return picker;
    }

    // Dereferences the delegate's info, so a test first asserts that a pick has arrived.
    std::shared_ptr<stores::LibraryImage> pickedImage() const {
        return delegate->info->get(UIImagePickerController::kOriginalImageKey).objectAs<stores::LibraryImage>();
    }
};

TEST_F(UIImagePickerControllerTest, PicksTheSecondPhotoOfAnAlbumAndTheFirstMovieOfAnother) {
    presentPicker(Source::PhotoLibrary);
    // Holiday also contains waves.mov, which is not counted while the picker asks for images.
    EXPECT_NE(driver.viewWithText("Holiday (2)"), nullptr) << driver.screenText();
    EXPECT_NE(driver.viewWithText("存储的照片 (1)"), nullptr);
    EXPECT_EQ(driver.viewWithText("Films (0)") != nullptr, true) << "an album without photos is listed empty";
    driver.openAlbum("Holiday");
    // Tiles are counted from 0, so 1 is dunes.jpg.
    driver.pickAsset(1);
    ASSERT_TRUE(delegate->info);
    EXPECT_EQ(delegate->info->get(UIImagePickerController::kMediaTypeKey), Value("public.image"));
    ASSERT_TRUE(pickedImage());
    EXPECT_EQ(pickedImage()->pixelWidth(), 48u) << "dunes.jpg is the second photo of the album";
    // Two titles, the album list and then the grid, show that opening an album pushes one screen.
    EXPECT_EQ(delegate->willShow, (std::vector<std::string>{"Photo Albums", "Holiday"}));

    // Cleared so that the assertion after the second pick cannot pass on the photo picked above.
    delegate->info = nullptr;
    presentPicker(Source::PhotoLibrary, {UIImagePickerController::kMediaTypeMovie});
    driver.openAlbum("Films");
    driver.pickAssetNamed("first.mov");
    ASSERT_TRUE(delegate->info);
    EXPECT_EQ(delegate->info->get(UIImagePickerController::kMediaTypeKey), Value("public.movie"));
    const std::string url = delegate->info->get(UIImagePickerController::kMediaURLKey).string();
    // A search for the last match that may start no later than position 0 is a prefix test.
    ASSERT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_NE(url.substr(7), library.pathOf("Films", "first.mov")) << "the delegate gets a copy";
    // Compares the bytes the delegate read during its callback, as the copy can no longer be
    // opened here.
    EXPECT_EQ(delegate->movie, FileManager::defaultManager().contentsAtPath(library.pathOf("Films", "first.mov")));
    EXPECT_FALSE(FileManager::defaultManager().fileExists(url.substr(7))) << "the copy goes once the delegate returns";
}

// A movie of several pieces, copied a piece a turn, leaves no copy behind
// whether its pick arrives, is cancelled or is left by taking the picker away.
TEST_F(UIImagePickerControllerTest, NoMovieCopyOutlivesItsPick) {
    const std::string movie = library.pathOf("Films", "long.mov");
    // Two and a half pieces, so the copy needs three turns and ends on a short one.
    Bytes bytes(PickedMovieCopy::kPieceSize * 5 / 2);
    // The first term repeats after 256 bytes. The second shifts the pattern every 4093 bytes, so
    // byte 0 is 0 but byte 4096 is 1, and pieces that were swapped or written twice would not
    // compare equal.
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<std::uint8_t>(at * 31 + at / 4093);
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(movie, bytes));
    // Counts the picker's own copies by the start of their names, so other temporary files do not
    // disturb the result.
    const auto copiesLeft = [] {
        const auto names = FileManager::defaultManager().contentsOfDirectory(Paths::temporaryDirectory());
        return std::count_if(names->begin(), names->end(), [](const std::string& name) { return name.starts_with("trim."); });
    };
    enum class Ending { Picked, Cancelled, PickerGone };
    for (const Ending ending : {Ending::Picked, Ending::Cancelled, Ending::PickerGone}) {
        delegate->info = nullptr;
        delegate->movie.reset();
        auto picker = presentPicker(Source::PhotoLibrary, {UIImagePickerController::kMediaTypeMovie});
        // Returns with the copy still under way, which is why a second pick right after it is
        // refused.
        ASSERT_TRUE(picker->pickFile(movie));
        EXPECT_FALSE(picker->pickFile(movie)) << "one copy at a time";
        if (ending == Ending::Cancelled) picker->cancel();
        // Takes the picker away without a cancel, so the delegate hears nothing in this round.
        if (ending == Ending::PickerGone) picker->dismissModalViewControllerAnimated(false);
        // An abandoned copy also needs turns of the loop to stop and tidy up, so the files are
        // counted after it has ended in all three cases.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !picker->isCopyingMovie(); }, std::chrono::seconds(30)));
        driver.settle();
        // A finished pick has to deliver the full contents, while the two abandoned ones must not
        // reach the delegate at all.
        EXPECT_EQ(delegate->movie, ending == Ending::Picked ? std::optional<Bytes>(bytes) : std::nullopt);
        EXPECT_EQ(copiesLeft(), 0) << static_cast<int>(ending);
        // The delegate has already dismissed the picker where it was called, so this is a guard
        // for a picker that is still up before the next round presents another.
        if (picker->isShown()) picker->dismissModalViewControllerAnimated(false);
    }
    // One cancel from three rounds: neither the pick nor the dismissal may be reported as one.
    EXPECT_EQ(delegate->cancels, 1);

    // What a run stopped in the middle of a copy left goes at the next launch.
    const std::string tmp = Paths::temporaryDirectory();
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(tmp + "/trim.0A1B2C3D4E5F6071.MP4", bytes));
    // A neighbour with another name, to show that the cleanup goes by the name and does not empty
    // the directory.
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(tmp + "/other.mov", Bytes{1, 2, 3}));
    UIImagePickerController::removeLeftoverCopies();
    EXPECT_EQ(copiesLeft(), 0);
    EXPECT_TRUE(FileManager::defaultManager().fileExists(tmp + "/other.mov"));
}

// The movie is a pipe whose bytes come only once the main loop has gone on
// while the copy waits for them: a piece copied on the main thread holds
// the loop, as a disk that makes the writer wait holds the window.
TEST_F(UIImagePickerControllerTest, AMovieIsCopiedWhileTheMainLoopGoesOn) {
    // Two full pieces and 7 bytes, so the last read comes up short.
    const Bytes bytes = testsupport::patterned(PickedMovieCopy::kPieceSize * 2 + 7);
    testsupport::GatedPipe pipe(Paths::temporaryDirectory() + "/piped.mov", bytes);
    auto picker = presentPicker(Source::PhotoLibrary, {UIImagePickerController::kMediaTypeMovie});
    ASSERT_TRUE(picker->pickFile(pipe.path()));
    // Waiting for the reader first makes sure the copy is already blocked on the pipe when the
    // main loop is put to the test. Released earlier, the bytes could be there before the copy
    // asked for them.
    ASSERT_TRUE(pipe.awaitReader());
    EXPECT_TRUE(pipe.release()) << "the main loop waited for the piece";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !picker->isCopyingMovie(); }, std::chrono::seconds(30)));
    // The bytes also have to arrive whole and in order from a source that delivers them late.
    EXPECT_EQ(delegate->movie, bytes);
}

TEST_F(UIImagePickerControllerTest, CancelReachesTheDelegateAndPicksNothing) {
    auto picker = presentPicker(Source::SavedPhotosAlbum);
    EXPECT_NE(driver.viewWithAccessibilityLabel("IMG_0001.JPG"), nullptr) << "saved photos start at the grid";
    driver.cancelPicker();
    // A cancel takes the delegate's other path: the counter rises, info stays null, and the
    // delegate's dismissal removes the picker from the shown ones.
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_FALSE(delegate->info);
    EXPECT_TRUE(UIImagePickerController::shownPickers().empty());
    // The local pointer keeps the dismissed picker object alive, so this call is valid and has to
    // be turned down by the picker itself.
    EXPECT_FALSE(picker->pickFile(library.pathOf("", "IMG_0001.JPG"))) << "a picker that is gone picks nothing";
}

TEST_F(UIImagePickerControllerTest, InAPopoverTheGridHasFourColumnsAndDrawsTheThumbnails) {
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setDelegate(delegate);
    // The popover takes the place of the host's modal presentation, so the picker is set up by
    // hand here. No source type is given, and the album list still opens.
    auto popover = std::make_shared<UIPopoverController>(picker);
    popover->setPopoverContentSize({320, 480});
    popover->presentPopoverFromRect({{0, 40}, {100, 76}}, *host->view(), UIPopoverArrowDirectionUp, false);
    driver.settle();
    driver.openAlbum("Holiday");
    const auto box = popover->popoverView();
    ASSERT_TRUE(box);
    for (const char* name : {"beach.jpg", "dunes.jpg"}) {
        const auto tile = driver.viewWithAccessibilityLabel(name);
        ASSERT_NE(tile, nullptr) << name;
        // Four tiles of 75 take 300 of the popover's 320 points and leave 20 for the spacing. A
        // fifth would not fit.
        EXPECT_EQ(tile->frame().size.width, 75);
    }
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui", "picker-popover-grid.png"), 3);
    driver.pickAssetNamed("beach.jpg");
    ASSERT_TRUE(delegate->info);
    // beach.jpg is 64 pixels wide and dunes.jpg 48, so the width proves which tile was hit.
    EXPECT_EQ(pickedImage()->pixelWidth(), 64u);
}

TEST_F(UIImagePickerControllerTest, TheCameraExistsOnlyWithTheSwitchAndItsCaptureArrivesAsThePicture) {
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(Source::Camera));
    // Presenting the camera source while it is switched off does not throw. The refusal comes when
    // a picture is taken.
    auto refused = presentPicker(Source::Camera);
    EXPECT_THROW(driver.takePicture(library.pathOf("", "IMG_0001.JPG")), std::logic_error);
    // Nothing was picked, so the delegate has not dismissed this picker and the test has to do it
    // before presenting the next.
    refused->dismissModalViewControllerAnimated(false);

    UIImagePickerController::setSourceTypeAvailable(Source::Camera, true);
    auto camera = presentPicker(Source::Camera);
    EXPECT_EQ(camera->title(), "");
    // The view tree below is something applications reach into by class name, so the names, the
    // nesting and the order of the bar's children are part of what must stay the same.
    auto cameraView = findByClassName(camera->view(), "PLCameraView");
    ASSERT_NE(cameraView, nullptr);
    auto bar = findByClassName(cameraView, "PLCropOverlayBottomBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->subviews().size(), 2u);
    EXPECT_EQ(bar->subviews()[0]->subviews().size(), 2u) << "the two buttons of a taken picture";
    EXPECT_EQ(bar->subviews()[1]->subviews().size(), 2u) << "the shutter and cancel";
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui", "picker-camera.png"), 3);

    // A copy outside the albums stands for the captured picture. It has the 48 by 64 size of
    // dunes.jpg, so a height of 64 shows that the file reached the delegate as the original image.
    const std::string shot = library.folder() / "shot.jpg";
    ASSERT_TRUE(FileManager::defaultManager().copyItem(library.pathOf("Holiday", "dunes.jpg"), shot));
    driver.takePicture(shot);
    ASSERT_TRUE(delegate->info);
    EXPECT_EQ(pickedImage()->pixelHeight(), 64u);
}

TEST_F(UIImagePickerControllerTest, ATruncatedLibraryFileShowsAnEmptyTileAndTheRestStillShow) {
    const std::string photo = library.pathOf("Holiday", "beach.jpg");
    auto bytes = *FileManager::defaultManager().contentsAtPath(photo);
    // Half of the file keeps its beginning and loses the rest of the picture data. It is written
    // before the picker opens, so the grid meets the broken file on its first load.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(photo, bytes));
    presentPicker(Source::PhotoLibrary);
    driver.openAlbum("Holiday");
    // Tiles are buttons with the thumbnail as background image. The broken one still exists under
    // its label, so it keeps its place in the grid and just has no image.
    auto broken = std::dynamic_pointer_cast<UIButton>(driver.viewWithAccessibilityLabel("beach.jpg"));
    auto whole = std::dynamic_pointer_cast<UIButton>(driver.viewWithAccessibilityLabel("dunes.jpg"));
    ASSERT_TRUE(broken && whole);
    EXPECT_EQ(broken->currentBackgroundImage(), nullptr);
    EXPECT_NE(whole->currentBackgroundImage(), nullptr);
}

}  // namespace
}  // namespace velora::platform::ui
