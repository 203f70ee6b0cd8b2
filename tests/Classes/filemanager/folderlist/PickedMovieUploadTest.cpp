/*
 * Checks the way of a picked movie from the picker's dictionary to the service: take() starts a
 * copy into the documents folder with a thumbnail beside it, and once the copy is done the movie
 * is queued and uploaded as a video. Copy and upload both go on only while ClockedPump runs the
 * screen driver, so the tests wait through it between steps. take() answers false while another
 * copy is running; a pick it cannot use still gets true, but starts no copy.
 */
#include "Classes/filemanager/folderlist/PickedMovieUpload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Classes/session/transfers/TransferType.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "support/system/AudioFixtures.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

namespace fs = std::filesystem;

// A folder on the loopback service to upload into, and the upload queue of
// the application.
class PickedMovieUploadTest : public testsupport::TransferScreenFixture {
protected:
    // Held by pointer because it can be built only in SetUp(), after its folder has been created.
    std::unique_ptr<testsupport::AudioFixtures> movies;
    std::shared_ptr<PickedMovieUpload> upload = std::make_shared<PickedMovieUpload>();
    std::string folderID;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        fs::create_directories(folder / "movies");
        fs::create_directories(Paths::documentsDirectory());
        movies = std::make_unique<testsupport::AudioFixtures>(folder / "movies");
        folderID = cloud->store().createCatalog(cloud->store().topCatalogID(), "影片").value.catalogID;
    }
    void TearDown() override {
        // The upload is let go while the queue and the service of the base fixture still stand.
        upload.reset();
        TransferScreenFixture::TearDown();
    }

    // What the picker hands over for a picked movie.
    bool take(const std::string& path) {
        return upload->take(Dict::make({{UIImagePickerController::kMediaTypeKey, UIImagePickerController::kMediaTypeMovie},
                                        {UIImagePickerController::kMediaURLKey, "file://" + path}}),
                            folderID);
    }
    bool copied() {
        return testsupport::ClockedPump::until(screenDriver, [&] { return !upload->isCopying(); });
    }
    std::size_t queued() const {
        // An upload may be waiting, running or finished when a test looks, so the three places are
        // added up and it is counted at whichever stage it has reached.
        return uploader.uploadInfos().size() + uploader.uploadTasks().size() + uploader.finishedTaskCount();
    }
    std::string inDocuments(const std::string& suffix) const {
        // The name is the one of the movie taken last, so this has to be called after the take()
        // it is meant for.
        return Paths::documentsDirectory() + "/" + upload->name() + suffix;
    }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(PickedMovieUploadTest, OneMovieCopiesAtATimeThenGoesAsAVideoIntoTheFolder) {
    const std::string source = movies->videoClip("clip.mp4", 2.0, 160, 96, 0);
    ASSERT_TRUE(take(source));
    const std::string name = upload->name();
    EXPECT_TRUE(upload->isCopying());
    // The first copy cannot have ended yet, since nothing has run the clock since it was taken.
    EXPECT_FALSE(take(movies->videoClip("later.mp4", 1.0, 160, 96, 0)));
    EXPECT_EQ(upload->name(), name) << "the refused movie takes no name";
    ASSERT_TRUE(copied());
    // The source is an .mp4 and the copy is named .mov, yet the bytes are the same: the movie is
    // renamed, not converted.
    EXPECT_EQ(contents(inDocuments(".mov")), contents(source));
    EXPECT_TRUE(fs::exists(inDocuments(".png")));

    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return uploader.finishedTaskCount() == 1; }));
    EXPECT_EQ(uploader.finishedTaskInfos()[0]->type(), TransferTypeVideo);
    const auto uploaded = cloud->store().contentsNamed(name + ".mov");
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0].parentCatalogID, folderID);
    EXPECT_EQ(uploaded[0].contentDesc, PickedMovieUpload::kDescription);
}

// A copy that fails, or a pick that is no movie or no file, queues nothing
// and leaves no file behind, and the next movie is taken.
TEST_F(PickedMovieUploadTest, WhatIsNotCopiedIsNotQueued) {
    // The file does not exist, but that shows only when it is copied: take() still accepts it, and
    // the copy then ends without leaving a file.
    ASSERT_TRUE(take((folder.path() / "movies" / "gone.mov").string()));
    ASSERT_TRUE(copied());
    EXPECT_FALSE(fs::exists(inDocuments(".mov")));
    EXPECT_FALSE(fs::exists(inDocuments(".png")));

    // A movie that grows while it is copied: its thumbnail, written when
    // it was taken, goes with the copy.
    const std::string growing = movies->videoClip("growing.mp4", 2.0, 160, 96, 0);
    ASSERT_TRUE(take(growing));
    ASSERT_TRUE(fs::exists(inDocuments(".png")));
    // The bytes are added after take() and before copied() lets the copy go on, so the source no
    // longer matches what was taken.
    std::ofstream(growing, std::ios::app | std::ios::binary) << "more";
    ASSERT_TRUE(copied());
    EXPECT_FALSE(fs::exists(inDocuments(".mov")));
    EXPECT_FALSE(fs::exists(inDocuments(".png")));

    // An address that is no file's, though its path names a movie here.
    const std::string elsewhere = "http://127.0.0.1:1" + movies->videoClip("elsewhere.mp4", 1.0, 160, 96, 0);
    // Taken, but not copied: only the file scheme counts, even though the path part names a movie
    // that exists.
    ASSERT_TRUE(upload->take(Dict::make({{UIImagePickerController::kMediaTypeKey, UIImagePickerController::kMediaTypeMovie},
                                         {UIImagePickerController::kMediaURLKey, elsewhere}}),
                             folderID));
    EXPECT_FALSE(upload->isCopying());
    EXPECT_FALSE(fs::exists(inDocuments(".mov")));

    // The first pick has another media type and the second is a null dictionary; neither may start
    // a copy.
    for (const DictRef& notAMovie : {Dict::make({{UIImagePickerController::kMediaTypeKey, "public.image"}}), DictRef()}) {
        ASSERT_TRUE(upload->take(notAMovie, folderID));
        EXPECT_FALSE(upload->isCopying());
    }
    // Checked once, after the failed copies and the refused picks, so anything queued by one of
    // them would show here.
    EXPECT_EQ(queued(), 0u);

    // A failed copy must not leave the upload marked as busy, or this take() would be refused.
    ASSERT_TRUE(take(movies->videoClip("next.mp4", 1.0, 160, 96, 0)));
    EXPECT_TRUE(upload->isCopying());
    ASSERT_TRUE(copied());
    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return uploader.finishedTaskCount() == 1; }));
}

}  // namespace
}  // namespace velora::app
