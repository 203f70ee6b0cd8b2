/*
 * Drives the upload of a picked movie through the folder list: picker, copy into the documents
 * directory with a thumbnail, upload queue, and the row that appears in the end. The fixture
 * prepares a folder on the loopback service, loads it into the shared tree and shows a list for
 * it. Movies come either through the picker itself or by calling the list's picker callback
 * directly. Copy and upload move on only while the run loop and the driver's clock are turned, so
 * the steps wait on conditions such as the converting flag or the number of finished tasks.
 */
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/session/transfers/TransferType.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/UIWindow.h"
#include "support/system/AudioFixtures.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

namespace fs = std::filesystem;
using S = CloudRequestStyles;

// A folder "影片" below the top folder, listed and shown, with the upload
// queue of the application (it puts a finished upload into the tree).
class CloudFileFoldManagerVMovieTest : public testsupport::TransferScreenFixture {
protected:
    // The tree outlives a single test, so SetUp and TearDown both clear its drop box; otherwise
    // folders of one test would still be there in the next.
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    std::unique_ptr<testsupport::AudioFixtures> movies;
    std::shared_ptr<CloudFileFoldManagerV> list;
    std::string shownID;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markFileManagerRows(screenDriver.layoutCheck());
        testsupport::MeantClipping::markWidgets(screenDriver.layoutCheck());
        fs::create_directories(folder / "movies");
        fs::create_directories(Paths::documentsDirectory());
        movies = std::make_unique<testsupport::AudioFixtures>(folder / "movies");
        tree.setDropBox(nullptr);
        // The folder has to exist on the service before the two requests below: the first loads
        // the folder structure, the second lists this folder. Only then does the tree know a path
        // for its ID, which is dereferenced unchecked when the list is given its path.
        shownID = cloud->store().createCatalog(cloud->store().topCatalogID(), "影片").value.catalogID;
        run(S::kDropBoxStruct, Dict::make());
        run(S::kFoldStruct, Dict::make({{"catalogID", shownID}}));
        list = CloudFileFoldManagerV::create({{0, 0}, {818, 768}}, false);
        list->setFoldPathStr(*tree.getAbsolutePathByFoldID(shownID));
        screenDriver.show(list);
        list->refreshUI();
        screenDriver.settle();
    }
    void TearDown() override {
        // A notice hides after a delay on the clock: no hide is left for the next test.
        screenDriver.advance(2);
        // The availability flag is static and the cancel test turns it off, so it is put back here
        // for the tests that follow.
        UIImagePickerController::setSourceTypeAvailable(UIImagePickerController::SourceType::PhotoLibrary, true);
        // The popover is reached through the list, so it has to be closed before the list is let
        // go.
        if (list->uploadPopover()) list->uploadPopover()->dismissPopoverAnimated(false);
        list.reset();
        tree.setDropBox(nullptr);
        TransferScreenFixture::TearDown();
    }

    // Sends one request and turns the loop until the queue neither loads nor has anything waiting,
    // so the tree is up to date on return. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void run(const char* style, const DictRef& parameters) {
        CloudManagerRequest& queue = CloudManagerRequest::defaultCloudManger();
        queue.sendCloudMangerRequest(
            Dict::make({{CloudManagerRequest::kStyleKey, style}, {CloudManagerRequest::kParameterKey, parameters}}));
        ASSERT_TRUE(pumpUntil([&] { return !queue.isLoading() && queue.waitingCount() == 0; }));
    }
    void openMoviePicker() {
        screenDriver.tap(*list->addButton());
        screenDriver.tap(*list->addView()->movieButton());
        screenDriver.settle();
    }
    // What the picker hands over for a picked movie.
    void picked(const std::string& path) {
        // Calls the list's callback directly instead of choosing in the picker, so a path with no
        // file behind it can be handed over as well.
        list->imagePickerController(*list->videoPicker(),
                                    Dict::make({{UIImagePickerController::kMediaTypeKey, "public.movie"},
                                                {UIImagePickerController::kMediaURLKey, "file://" + path}}));
    }
    // True as soon as no copy is running, which says nothing about its success: a failed copy ends
    // the wait too. Callers look at the files afterwards.
    bool copied() {
        return testsupport::ClockedPump::until(screenDriver, [&] { return !list->isMovieConverting(); });
    }
    // The bytes are a pattern and not a playable movie. The i / 251 term keeps the pattern from
    // repeating every 256 bytes: byte 0 is 0, but byte 256 is 1792 + 1, which is 1 after the cast.
    // A copy with blocks swapped or repeated therefore differs from its source.
    std::string junkMovie(const std::string& name, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        return movies->file(name, bytes);
    }
    // A file that cannot be opened reads as an empty string, so a comparison means something only
    // when one side is known to exist and to hold bytes.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string documents(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }
    // The span only views the local string, so decoding has to finish before this returns. The
    // result is empty when the decoder yields no image.
    static std::optional<Image> picture(const std::string& path) {
        const std::string bytes = contents(path);
        return graphics::PngCodec::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {})
            .image;
    }
};

TEST_F(CloudFileFoldManagerVMovieTest, ThePickerOpensInAPopoverUnderTheAddButtonAndCancelClosesIt) {
    openMoviePicker();
    EXPECT_EQ(list->addView()->superview(), nullptr);
    ASSERT_NE(list->uploadPopover(), nullptr);
    EXPECT_TRUE(list->uploadPopover()->isPopoverVisible());
    EXPECT_EQ(list->uploadPopover()->popoverContentSize(), (CGSize{320, 480}));
    EXPECT_EQ(list->uploadPopover()->contentViewController(), list->videoPicker());
    EXPECT_EQ(list->videoPicker()->topViewController()->title(), "视频");
    EXPECT_EQ(list->videoPicker()->mediaTypes(), std::vector<std::string>{"public.movie"});
    screenDriver.cancelPicker();
    screenDriver.settle();
    EXPECT_FALSE(list->uploadPopover()->isPopoverVisible());
    // The name is given when a movie is taken, so an empty one shows that cancelling started no
    // copy.
    EXPECT_TRUE(list->movieUploadName().empty());

    UIImagePickerController::setSourceTypeAvailable(UIImagePickerController::SourceType::PhotoLibrary, false);
    // The add view has already left the screen and its button cannot be tapped, so the list is
    // called as its delegate. With the library unavailable a notice comes up.
    list->CloudFFMAddVDelegateClickAddMovie(*list->addView());
    EXPECT_NE(screenDriver.viewWithText("对不起,设备不支持视频库"), nullptr);
}

// The copy is the movie byte for byte, its 80 x 80 thumbnail fills the
// square, and the upload lands in the shown folder as a video under the
// copy's name, whose row then shows that thumbnail.
TEST_F(CloudFileFoldManagerVMovieTest, APickedMovieIsCopiedThenUploadedAsAVideoIntoTheFolderShown) {
    const std::string source = movies->videoClip("clip.mp4", 2.0, 160, 96, 0);
    openMoviePicker();
    ASSERT_TRUE(list->videoPicker()->pickFile(source));
    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return !list->movieUploadName().empty(); }));
    EXPECT_FALSE(list->uploadPopover()->isPopoverVisible());
    ASSERT_TRUE(copied());
    // One stem serves both files: the copy ends in .mov and the thumbnail in .png.
    const std::string name = list->movieUploadName() + ".mov";
    EXPECT_EQ(contents(documents(name)), contents(source));
    const auto thumbnail = picture(documents(list->movieUploadName() + ".png"));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelWidth(), 80);
    EXPECT_EQ(thumbnail->pixelHeight(), 80);
    // Opposite corners of the 80 x 80 square are checked. A 160 x 96 picture fitted whole would be
    // only 80 x 48 and leave both corners uncovered; opaque corners mean that it was scaled to
    // fill and cut at the sides.
    for (const int corner : {0, 79}) {
        EXPECT_EQ(testsupport::TestPictures::pixelAt(*thumbnail, corner, corner).a, 255) << "cropped, not fitted";
    }

    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return uploader.finishedTaskCount() == 1; }));
    EXPECT_EQ(uploader.finishedTaskInfos()[0]->type(), TransferTypeVideo);
    const auto uploaded = cloud->store().contentsNamed(name);
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0].parentCatalogID, shownID);
    EXPECT_EQ(uploaded[0].contentDesc, "test Movie");
    EXPECT_EQ(std::string(uploaded[0].bytes->begin(), uploaded[0].bytes->end()), contents(source));

    list->refreshUI();
    // The folder was created empty, so the upload is its one file and its row is section 0 in the
    // lookup below.
    ASSERT_EQ(list->foldModel()->subFileArray().size(), 1u);
    const auto row = std::dynamic_pointer_cast<cloudManagerFileCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath(0, 0)));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->fileImageView()->image(), nullptr);
    EXPECT_EQ(row->fileImageView()->image()->size(), (CGSize{80, 80})) << "the local thumbnail";
}

// One copy at a time: a movie picked during a copy is refused with a notice
// and the picker stays; once the copy ends, failed or not, the next is taken.
TEST_F(CloudFileFoldManagerVMovieTest, AMovieWaitsForTheCopyBeforeIt) {
    openMoviePicker();
    picked(junkMovie("a.mov", 600 * 1024));
    // Kept to show that the refused movie does not replace the name of the copy under way.
    const std::string first = list->movieUploadName();
    ASSERT_TRUE(list->isMovieConverting());
    // Opened again at once: the copy goes on only as the run loop turns.
    list->CloudFFMAddVDelegateClickAddMovie(*list->addView());
    picked(junkMovie("b.mov", 1000));
    const auto notice = screenDriver.viewWithText("上一视频正在编码中，请稍后再上传下一视频");
    ASSERT_NE(notice, nullptr);
    // Subviews of a window are drawn in order, later ones on top. The lambda climbs from a view to
    // its ancestor directly below the window and returns that one's index, so two views deep in
    // different trees can be compared by which is in front.
    const auto& layers = list->window()->subviews();
    const auto layerOf = [&layers](std::shared_ptr<UIView> view) {
        while (view->superview() && view->superview() != view->window()) view = view->superview();
        return std::find(layers.begin(), layers.end(), view) - layers.begin();
    };
    EXPECT_GT(layerOf(notice), layerOf(list->uploadPopover()->popoverView())) << "the notice shows over the popover";
    EXPECT_EQ(list->movieUploadName(), first);
    EXPECT_TRUE(list->uploadPopover()->isPopoverVisible()) << "the picker stays";
    ASSERT_TRUE(copied());

    // The sum covers all three places an upload can be in. The first movie's upload may move from
    // one to another during the next wait, and the sum still changes only if something new is
    // queued.
    const std::size_t queued = uploader.uploadInfos().size() + uploader.uploadTasks().size() + uploader.finishedTaskCount();
    // No file of this name was written, so the copy fails at its source.
    picked((folder.path() / "movies" / "gone.mov").string());
    ASSERT_TRUE(copied());
    EXPECT_FALSE(fs::exists(documents(list->movieUploadName() + ".mov")));
    EXPECT_EQ(uploader.uploadInfos().size() + uploader.uploadTasks().size() + uploader.finishedTaskCount(), queued)
        << "a failed copy queues nothing";

    picked(junkMovie("c.mov", 1000));
    EXPECT_TRUE(list->isMovieConverting()) << "the failed copy lets the next through";
    ASSERT_TRUE(copied());
    EXPECT_EQ(contents(documents(list->movieUploadName() + ".mov")), contents((folder.path() / "movies" / "c.mov").string()));
    // Two uploads finish out of four picks: a.mov and c.mov. b.mov was refused and gone.mov had
    // nothing to copy.
    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return uploader.finishedTaskCount() == 2; }));
}

}  // namespace
}  // namespace velora::app
