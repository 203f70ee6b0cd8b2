/*
 * Saves pictures and movies through the C-style album functions and checks what reaches the
 * completion and what lands in the pictures directory. The calls return before the outcome is
 * known, so each test starts a save, runs the main loop until the completion has filled the shared
 * record, and then compares error, context and files. The fixture supplies the photo library
 * folder and the source movie. A test that saves twice has to empty the record in between.
 */
#include "platform/ui/picker/SavedPhotosAlbum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/ImageHeader.h"
#include "platform/ui/UIImage.h"
#include "support/stores/PhotoLibraryFixture.h"

namespace velora::platform::ui {
namespace {

using namespace std::chrono_literals;
using stores::AssetsLibrary;
using testsupport::PhotoLibraryFixture;
using testsupport::TestPictures;

// Two levels of "no error": an empty optional means the completion has not run, while an optional
// holding nullptr means it ran and the save succeeded.
struct Saved {
    std::optional<ErrorRef> error;  // set once the completion ran
    std::shared_ptr<void> context;
};

class SavedPhotosAlbumTest : public ::testing::Test {
protected:
    PhotoLibraryFixture library;
    Saved saved;

    // The callback captures the fixture and writes into its record, so the fixture has to be alive
    // when the main loop runs it.
    SavedPhotosCompletion completion() {
        return [this](const ErrorRef& error, const std::shared_ptr<void>& context) {
            saved.error = error;
            saved.context = context;
        };
    }

    // Turns the main loop, where completions are delivered, and fails if none has come within five
    // seconds.
    void awaitCompletion() { ASSERT_TRUE(RunLoop::main().runUntil([this] { return saved.error.has_value(); }, 5s)); }

    // Lists the regular files of the pictures directory, leaving out folders and dot files. A
    // directory that does not exist yet counts as empty, since directory_iterator would throw on
    // it.
    static std::vector<std::filesystem::path> savedFiles() {
        std::vector<std::filesystem::path> files;
        const std::filesystem::path pictures = stores::DeviceStorePaths::picturesDirectory();
        if (!std::filesystem::exists(pictures)) return files;
        for (const auto& entry : std::filesystem::directory_iterator(pictures))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.') files.push_back(entry.path());
        return files;
    }
};

TEST_F(SavedPhotosAlbumTest, APictureIsSavedAsAJpegAndItsContextLivesUntilTheCompletion) {
    auto image = std::make_shared<UIImage>(TestPictures::make(40, 30, [](int, int) { return testsupport::Rgba{9, 99, 199, 255}; }));
    auto context = std::make_shared<std::string>("the finished download");
    std::weak_ptr<std::string> watched = context;
    // Moving the context gives up the test's own reference, so the weak pointer stays alive only
    // while the saving side or the record holds it.
    UIImageWriteToSavedPhotosAlbum(image, completion(), std::move(context));
    EXPECT_FALSE(watched.expired()) << "the context is kept for the completion";
    EXPECT_FALSE(saved.error) << "the completion comes later, on the main loop";

    awaitCompletion();
    EXPECT_EQ(*saved.error, nullptr);
    EXPECT_EQ(saved.context, watched.lock());
    const auto files = savedFiles();
    ASSERT_EQ(files.size(), 1u);
    const auto header = stores::ImageHeader::readFile(files[0].string());
    EXPECT_EQ(header.format, stores::ImageHeader::Format::Jpeg);
    EXPECT_EQ(header.width, 40u);
    EXPECT_EQ(header.height, 30u);
}

TEST_F(SavedPhotosAlbumTest, NoPictureFailsWithTheContextAndWritesNothing) {
    auto context = std::make_shared<int>(7);
    UIImageWriteToSavedPhotosAlbum(nullptr, completion(), context);
    awaitCompletion();
    ASSERT_NE(*saved.error, nullptr);
    EXPECT_EQ((*saved.error)->code(), AssetsLibrary::kWriteInvalidDataError);
    EXPECT_EQ(saved.context, context);
    EXPECT_TRUE(savedFiles().empty());
}

TEST_F(SavedPhotosAlbumTest, OnlyReadableMoviesAreCompatibleAndSaved) {
    const std::string movie = library.folder() / "clip.mov";
    const std::string text = library.folder() / "notes.txt";
    std::filesystem::copy_file(library.addMovie("elsewhere", "clip.mov"), movie);
    // The text file has the movie's exact bytes, so its refusal below can only come from its name.
    std::filesystem::copy_file(movie, text);
    EXPECT_TRUE(UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(movie));
    EXPECT_FALSE(UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(text));
    EXPECT_FALSE(UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(library.folder() / "missing.mov"));

    UISaveVideoAtPathToSavedPhotosAlbum(text, completion());
    awaitCompletion();
    ASSERT_NE(*saved.error, nullptr);
    EXPECT_EQ((*saved.error)->code(), AssetsLibrary::kWriteIncompatibleDataError);

    // Without this reset the next wait would end at once on the error of the refused save.
    saved = {};
    auto context = std::make_shared<int>(1);
    UISaveVideoAtPathToSavedPhotosAlbum(movie, completion(), context);
    awaitCompletion();
    EXPECT_EQ(*saved.error, nullptr);
    EXPECT_EQ(saved.context, context);
    const auto files = savedFiles();
    // One file after two saves also shows that the refused one left nothing behind.
    ASSERT_EQ(files.size(), 1u);
    // The source is clip.mov, so the saved name carries the extension in capitals.
    EXPECT_EQ(files[0].extension(), ".MOV");
    EXPECT_EQ(std::filesystem::file_size(files[0]), std::filesystem::file_size(movie));
}

}  // namespace
}  // namespace velora::platform::ui
