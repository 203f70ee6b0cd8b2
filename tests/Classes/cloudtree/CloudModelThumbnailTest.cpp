/*
 * Exercises how CloudModelControl saves, finds and drops thumbnail pictures, both in memory and on
 * disk. The fixture points the data directory at a temporary folder and sets a user ID, because
 * the thumbnail folder's name starts with that ID. The tests then save through the store and look
 * at the files directly, so memory and disk can be told apart.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class CloudModelThumbnailTest : public ::testing::Test {
protected:
    // Declared before the store, so the directory is removed after the store has been destroyed.
    TempDirectory data;
    CloudModelControl store;
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    FileManager& files = FileManager::defaultManager();
    UIImageRef picture = UIImage::imageWithCGImage(TestPictures::photoLike(48, 32), 1, UIImageOrientation::Up);
    // Raised by the observer and checked right after saving, so the notification has to arrive
    // before createThumbnailImage returns.
    int saved = 0;

    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        session.setUserID("13800138000");
        NotificationCenter::defaultCenter().addObserver(this, CloudModelControl::kSaveThumbnailImageNotification,
                                                        nullptr, [this](const Notification&) { ++saved; });
    }
    // The session, the notification centre and the data directory outlive the fixture. The
    // observer captures this, so it must be gone before the fixture is.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        session.setUserID(std::nullopt);
        Paths::setDataDirectory("");
    }
    std::string folder() const { return data / "Documents/13800138000FileManagerThumbnailImage"; }
    // A missing file reads as empty bytes, hence the size assertions before indexing.
    Bytes written(const std::string& name) { return files.contentsAtPath(folder() + "/" + name).value_or(Bytes()); }
};

TEST_F(CloudModelThumbnailTest, ThumbnailsAreWrittenAsTheirSuffixSaysAndReadBack) {
    store.createThumbnailImage(picture, "c1", "png");
    store.createThumbnailImage(picture, "c2", "JPG");
    EXPECT_EQ(saved, 2);
    const Bytes png = written("c1.png");
    const Bytes jpeg = written("c2.JPG");
    ASSERT_GE(png.size(), 8u);
    ASSERT_GE(jpeg.size(), 2u);
    // The second byte of the PNG signature is 'P'; a JPEG starts with FF D8.
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(store.getThumbnailImageBContentID("c1", "png"), picture);

    // A control that did not save c2 itself must still find it through the file.
    CloudModelControl fresh;
    const UIImageRef read = fresh.getThumbnailImageBContentID("c2", "JPG");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size().width, 48);
    EXPECT_EQ(fresh.getThumbnailImageBContentID("c2", "JPG"), read) << "kept once read";
    EXPECT_FALSE(fresh.getThumbnailImageBContentID("c3", "png"));
}

TEST_F(CloudModelThumbnailTest, MemoryCopiesLastUntilReducedOrCleared) {
    store.createThumbnailImage(picture, "c1", "png");
    // With the file gone, the memory copy alone can answer; after reduceMemory neither is left.
    std::filesystem::remove(folder() + "/c1.png");
    EXPECT_EQ(store.getThumbnailImageBContentID("c1", "png"), picture);
    store.reduceMemory();
    EXPECT_FALSE(store.getThumbnailImageBContentID("c1", "png"));

    store.createThumbnailImage(picture, "c2", "png");
    store.clearThumbnailImages();
    EXPECT_FALSE(store.getThumbnailImageBContentID("c2", "png"));
    EXPECT_FALSE(files.fileExists(folder()));
}

TEST_F(CloudModelThumbnailTest, HostileIdsStayInTheFolderAndNoUserWritesNothing) {
    for (const std::string id : {"../../x", "a/b", "..", ""}) {
        store.createThumbnailImage(picture, id, "png");
        const auto path = CloudModelControl::thumbnailPath(id, "png");
        ASSERT_TRUE(path) << id;
        EXPECT_EQ(std::filesystem::path(*path).parent_path(), folder()) << id;
        EXPECT_TRUE(files.fileExists(*path)) << id;
    }
    // Four ids, four files: even the empty id gets a name of its own.
    EXPECT_EQ(files.contentsOfDirectory(folder())->size(), 4u);

    session.setUserID(std::nullopt);
    saved = 0;
    store.createThumbnailImage(picture, "c1", "png");
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(store.getThumbnailImageBContentID("c1", "png"));
}

}  // namespace
