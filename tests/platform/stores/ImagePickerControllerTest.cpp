/*
 * Drives the image picker as a user would, by picking a file or cancelling, and checks what
 * reaches its delegate. shownPicker() sets the source and the delegate and then presents the
 * picker. pickFile() tells at once whether it takes the file, while the delegate is waited for on
 * the main loop. The delegate records what it was given and dismisses the picker.
 */
#include "platform/stores/ImagePickerController.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/LibraryImage.h"
#include "support/SamplePhotos.h"
#include "support/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using namespace std::chrono_literals;
using testsupport::TempDirectory;

// Keeps what the picker reported. The info stays null until a pick arrives, which is what the
// tests wait for, and both callbacks dismiss the picker themselves.
struct RecordingDelegate : ImagePickerControllerDelegate {
    DictRef info;
    bool cancelled = false;
    void imagePickerController(ImagePickerController& picker, const DictRef& picked) override {
        info = picked;
        picker.dismiss();
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        cancelled = true;
        picker.dismiss();
    }
};

class ImagePickerControllerTest : public ::testing::Test {
protected:
    TempDirectory folder;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    // Source availability and the list of presented pickers are static, so both are put back here.
    // This also clears a picker left on show by a test that stopped at a failed assertion.
    void TearDown() override {
        ImagePickerController::setSourceTypeAvailable(ImagePickerController::SourceType::Camera, false);
        for (const auto& picker : ImagePickerController::presentedPickers()) picker->dismiss();
    }

    std::shared_ptr<ImagePickerController> shownPicker(ImagePickerController::SourceType source) {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setSourceType(source);
        picker->setDelegate(delegate);
        picker->present();
        return picker;
    }
};

TEST_F(ImagePickerControllerTest, ACameraPhotoArrivesAsAnImageWithItsPicture) {
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
    ImagePickerController::setSourceTypeAvailable(ImagePickerController::SourceType::Camera, true);
    std::string photo = folder / "shot.jpg";
    ASSERT_TRUE(testsupport::writePhoto(photo, "2013:01:01 00:00:00"));

    auto picker = shownPicker(ImagePickerController::SourceType::Camera);
    EXPECT_EQ(picker->title(), "");
    ASSERT_EQ(ImagePickerController::presentedPickers().size(), 1u);
    ASSERT_TRUE(picker->pickFile(photo));
    // pickFile() returning true only means that the file was taken; the info comes while the main
    // loop runs.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->info != nullptr; }, 5s));
    EXPECT_EQ(delegate->info->get(ImagePickerController::kMediaTypeKey), Value("public.image"));
    auto image = delegate->info->get(ImagePickerController::kOriginalImageKey).objectAs<LibraryImage>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 16u);
    // Empty because the delegate dismissed the picker in its callback.
    EXPECT_TRUE(ImagePickerController::presentedPickers().empty());
}

TEST_F(ImagePickerControllerTest, AMovieArrivesAsAFileURLOfACopy) {
    std::string movie = folder / "clip.MOV";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(movie, std::string_view("moov bytes")));
    auto picker = shownPicker(ImagePickerController::SourceType::PhotoLibrary);
    EXPECT_EQ(picker->title(), "Photo Albums");
    EXPECT_FALSE(picker->pickFile(movie));  // only images until movies are asked for
    picker->setMediaTypes({ImagePickerController::kMediaTypeMovie});
    ASSERT_TRUE(picker->pickFile(movie));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->info != nullptr; }, 5s));
    EXPECT_EQ(delegate->info->get(ImagePickerController::kMediaTypeKey), Value("public.movie"));
    std::string url = delegate->info->get(ImagePickerController::kMediaURLKey).string();
    ASSERT_EQ(url.rfind("file:///", 0), 0u);
    // A different path with the same bytes shows that the app is handed a copy and not the picked
    // file.
    EXPECT_NE(url.substr(7), movie);
    EXPECT_EQ(*FileManager::defaultManager().contentsAtPath(url.substr(7)),
              *FileManager::defaultManager().contentsAtPath(movie));
}

TEST_F(ImagePickerControllerTest, CancelAndPicksOfAnUnavailableSourceOrHiddenPicker) {
    std::string photo = folder / "p.jpg";
    ASSERT_TRUE(testsupport::writePhoto(photo, "2013:01:01 00:00:00"));
    // Nothing has made the camera available here. The picker can still be presented, but it
    // refuses a photo that exists.
    auto camera = shownPicker(ImagePickerController::SourceType::Camera);
    EXPECT_FALSE(camera->pickFile(photo));
    camera->dismiss();

    auto library = shownPicker(ImagePickerController::SourceType::PhotoLibrary);
    EXPECT_FALSE(library->pickFile(folder / "missing.jpg"));
    library->cancel();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->cancelled; }, 5s));
    // The cancel callback has dismissed the picker, so a file that could otherwise be picked is
    // refused and the info stays null.
    EXPECT_FALSE(library->pickFile(photo));
    EXPECT_FALSE(delegate->info);
}

}  // namespace
}  // namespace velora::platform::stores
