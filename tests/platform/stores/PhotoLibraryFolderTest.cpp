/*
 * Builds the catalog of a pictures folder on disk and checks what happens to the index file kept
 * for it. The first catalog writes the index; later ones meet an index that the test has damaged
 * or that names another folder. In both cases the photos are read again, but only damage leaves a
 * copy and a message on the error stream.
 */
#include "platform/stores/PhotoLibraryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "support/stores/SamplePhotos.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::TempDirectory;
using testsupport::writePhoto;

class PhotoLibraryFolderTest : public ::testing::Test {
protected:
    TempDirectory root;
    std::string pictures = root / "Pictures";
    std::string index = root / "PhotoLibrary.index";

    void SetUp() override { std::filesystem::create_directory(pictures); }

    std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog() {
        // A new library object on each call, so nothing can be carried over in memory; what it
        // knows comes from the index and the folder.
        return std::make_shared<PhotoLibraryFolder>(pictures, index)->catalog();
    }
};

// A damaged index is kept aside whole, the console says so, and the folder
// is read anew into an index that holds again.
TEST_F(PhotoLibraryFolderTest, ADamagedIndexIsSetAsideSayingSoAndTheFolderIndexedAnew) {
    ASSERT_TRUE(writePhoto(pictures + "/a.jpg", "2013:06:12 08:00:00"));
    const auto first = catalog();
    ASSERT_EQ(first->items.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(index + ".damaged")) << "a missing index is no damage";
    const auto written = FileManager::defaultManager().contentsAtPath(index);
    ASSERT_TRUE(written);
    const std::string whole(written->begin(), written->end());
    // Correct in header, folder, ID and numbers; only the path climbs out of the folder, so the
    // path check alone has to catch it.
    const std::string planted = "velora-photo-index 1\nfolder " + pictures + "\n" + first->items[0].id +
                                "\t1\t2\t3\t4\t5\t6\t../../outside.jpg\n";

    // The explicit length 3 is needed because the bytes start with a zero, which would otherwise
    // end the string at once.
    for (const std::string& damaged : {whole.substr(0, whole.size() - 1), std::string("\x00\xff\x01", 3),
                                       std::string("<plist version=\"1.0\"><dict/></plist>\n"), planted}) {
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(index, std::string_view(damaged)));
        ::testing::internal::CaptureStderr();
        const auto read = catalog();
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_NE(said.find("The photo library index " + index + " is damaged: it is kept as " + index + ".damaged"),
                  std::string::npos)
            << said;
        // Every round must replace the copy kept by the round before, since the bytes are compared
        // with the current damage.
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(index + ".damaged"), Bytes(damaged.begin(), damaged.end()));
        ASSERT_EQ(read->items.size(), 1u);
        EXPECT_EQ(read->items[0], first->items[0]);
        // The rebuilt index equals the first byte for byte, IDs included, so an ID must be
        // reproducible from the photo without a readable index.
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(index), written);
    }
}

// The pictures folder may move: the index of the last one is no damage.
TEST_F(PhotoLibraryFolderTest, AnIndexOfAnotherFolderIsReplacedWithoutNotice) {
    ASSERT_TRUE(writePhoto(pictures + "/a.jpg", "2013:06:12 08:00:00"));
    // A well-formed index with no entries; only its folder line differs from the folder being
    // read.
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(index, std::string_view("velora-photo-index 1\nfolder /elsewhere\n")));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(catalog()->items.size(), 1u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(index + ".damaged"));
}

}  // namespace
}  // namespace velora::platform::stores
