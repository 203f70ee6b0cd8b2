/*
 * Tests the path of a picked movie: the picker hands over a file URL, the controller copies the
 * file into the documents folder piece by piece on the run loop, writes a thumbnail if the movie
 * has a frame, and queues the upload to a loopback cloud. SetUp opens the screen for every test;
 * pick() starts a copy and copied() pumps the clock until it ends. The results are read from disk,
 * from the upload queue and from the store, all under the name the controller reports in
 * movieUploadName(). That name changes with each accepted pick, so it has to be read after the
 * pick it belongs to.
 */
#include "Classes/photos/movies/CloudMovieViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "Classes/photos/webimages/CiImageCache.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/system/AudioFixtures.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/file_limit/FileSizeLimit.h"
#include "support/app/MeantClipping.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

namespace fs = std::filesystem;

class CloudMovieViewControllerUploadTest : public testsupport::TransferScreenFixture {
protected:
    std::unique_ptr<CiImageCache> cache;
    CiWebImageManagerRef manager;
    std::shared_ptr<CloudMovieViewController> screen;
    std::shared_ptr<UINavigationController> navigation;
    // Writes the source movies into a folder of their own, apart from the documents folder that
    // receives the copies.
    std::unique_ptr<testsupport::AudioFixtures> movies;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markPhotoScreens(screenDriver.layoutCheck());
        cache = std::make_unique<CiImageCache>(folder / "ImageCache");
        manager = CiWebImageManager::create(*cache);
        fs::create_directories(folder / "movies");
        fs::create_directories(Paths::documentsDirectory());
        movies = std::make_unique<testsupport::AudioFixtures>(folder / "movies");
        // Set before the screen exists. Uploaded movies are expected under this catalog, which is
        // the top one here.
        session.setVideoCatalogID(cloud->store().topCatalogID());
        screen = std::make_shared<CloudMovieViewController>();
        screen->setImageManager(manager.get());
        navigation = std::make_shared<UINavigationController>(screen);
        screenDriver.keyWindow()->setRootViewController(navigation);
        screenDriver.settle();
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        // The availability flag is static and one test turns it off, so it is turned on again here
        // for the tests that follow.
        UIImagePickerController::setSourceTypeAvailable(UIImagePickerController::SourceType::PhotoLibrary, true);
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        TransferScreenFixture::TearDown();
    }

    // The seed is fixed, so each run writes the same bytes, and a shorter file equals the start of
    // a longer one. Comparing whole contents therefore tells two such files apart by their length.
    // The noise holds no video frame, so no thumbnail comes from it.
    std::string junkMovie(const std::string& name, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        std::mt19937 random(7);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        return movies->file(name, bytes);
    }
    // Calls the picker's delegate method directly, as if the user had chosen the file. helaoban()
    // must come first because it provides the video picker that is dereferenced here.
    void pick(const std::string& path) {
        screen->helaoban();
        screen->imagePickerController(*screen->videoPicker(),
                                      Dict::make({{UIImagePickerController::kMediaTypeKey, "public.movie"},
                                                  {UIImagePickerController::kMediaURLKey, "file://" + path}}));
    }
    // True once no copy is running, which holds after a success, after a failure and when no copy
    // began. The tests check the files to tell these apart.
    bool copied() {
        return testsupport::ClockedPump::until(screenDriver, [&] { return !screen->isCopying(); });
    }
    // A file that cannot be opened reads as an empty string.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string documents(const std::string& name) const { return Paths::documentsDirectory() + "/" + name; }
    // The error code overload gives an end iterator for a folder that cannot be read, so the count
    // is 0 and nothing is thrown.
    static std::size_t filesIn(const std::string& folder) {
        std::error_code error;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder, error), fs::directory_iterator()));
    }
};

TEST_F(CloudMovieViewControllerUploadTest, AMovieIsCopiedWholeAndUploadedOnceAsAVideo) {
    // 614,401 bytes, one more than a multiple of 1024, so a copy that works in blocks of that size
    // must also carry over a last block of a single byte.
    const std::string source = junkMovie("big.mov", 600 * 1024 + 1);
    pick(source);
    EXPECT_TRUE(screen->isCopying()) << "the copy runs on the run loop";
    ASSERT_TRUE(copied());
    const std::string name = screen->movieUploadName() + ".mov";
    EXPECT_EQ(contents(documents(name)), contents(source));
    EXPECT_FALSE(fs::exists(documents(screen->movieUploadName() + ".png"))) << "no frame, no thumbnail";

    // The queue sends it to the loopback service as one video.
    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return !cloud->store().contentsNamed(name).empty(); }));
    const auto uploaded = cloud->store().contentsNamed(name);
    // The pump stops at the first match, and this count then shows that the movie was not stored
    // twice.
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0].parentCatalogID, cloud->store().topCatalogID());
    EXPECT_EQ(uploaded[0].contentDesc, "test Movie");
    ASSERT_NE(uploaded[0].bytes, nullptr);
    EXPECT_EQ(std::string(uploaded[0].bytes->begin(), uploaded[0].bytes->end()), contents(source));
}

// The movie shows in the grid once its upload completes, without leaving
// the screen.
TEST_F(CloudMovieViewControllerUploadTest, AnUploadedMovieShowsInTheGridOnceItsUploadCompletes) {
    // The first listing has to end with an empty grid, or the thumb awaited below could not be put
    // down to the upload.
    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return !screen->progressHUD(); }));
    ASSERT_FALSE(screen->defaultView()->isHidden());
    pick(junkMovie("clip.mov", 4'000));
    ASSERT_TRUE(copied());
    // The test never calls startLoading(), so the grid has to refresh on its own after the upload.
    ASSERT_TRUE(testsupport::ClockedPump::until(screenDriver, [&] { return screen->scrollView()->thumbViews().size() == 1; }));
    EXPECT_EQ(screen->downloadArr()->get(0).objectAs<ContentModel>()->contentName(), screen->movieUploadName() + ".mov");
    EXPECT_TRUE(screen->defaultView()->isHidden());
}

TEST_F(CloudMovieViewControllerUploadTest, TheThumbnailIsAnEightyEightSquareThatNeverEnlarges) {
    // Both frames are probed at column 2 of the middle row. A frame 160 wide has to shrink to fit
    // 88 columns and reaches that column. A frame of 40 x 30 that keeps its size and sits in the
    // centre covers columns 24 to 63, so column 2 stays transparent while the centre pixel is
    // filled.
    const struct {
        const char* name;
        int width;
        int height;
        bool filled;  // the frame covers the square's middle column edge
    } cases[] = {{"wide.mp4", 160, 90, true}, {"small.mp4", 40, 30, false}};
    for (const auto& c : cases) {
        pick(movies->videoClip(c.name, 2.0, c.width, c.height, 0));
        ASSERT_TRUE(copied());
        const std::string bytes = contents(documents(screen->movieUploadName() + ".png"));
        const auto png = graphics::PngCodec::decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {});
        // Asserted before the size and pixel checks, which dereference the image.
        ASSERT_TRUE(png.image) << c.name;
        EXPECT_EQ(png.image->pixelWidth(), 88);
        EXPECT_EQ(png.image->pixelHeight(), 88);
        EXPECT_EQ(testsupport::TestPictures::pixelAt(*png.image, 2, 44).a != 0, c.filled) << c.name;
        EXPECT_NE(testsupport::TestPictures::pixelAt(*png.image, 44, 44).a, 0) << c.name;
    }
}

TEST_F(CloudMovieViewControllerUploadTest, APickDuringACopyIsRefusedAndNamesNeverCollide) {
    // Large enough for the copy to be still running when the second pick arrives right after it.
    const std::string first = junkMovie("a.mov", 300 * 1024);
    const std::string second = junkMovie("b.mov", 1000);
    pick(first);
    const std::string firstName = screen->movieUploadName();
    pick(second);
    EXPECT_EQ(screen->movieUploadName(), firstName) << "refused while copying";
    screen->closeIOStreams();
    EXPECT_TRUE(screen->isCopying()) << "closing leaves a running copy alone";
    ASSERT_TRUE(copied());
    // The same file is accepted now that the first copy has ended, which shows that the refusal
    // came from the running copy and not from the file.
    pick(second);
    EXPECT_EQ(screen->movieUploadName(), firstName + "_1") << "the same second takes a name of its own";
    ASSERT_TRUE(copied());
    // The second pick must not overwrite the first movie, so both files are compared with their
    // own sources.
    EXPECT_EQ(contents(documents(firstName + ".mov")), contents(first));
    EXPECT_EQ(contents(documents(firstName + "_1.mov")), contents(second));
}

TEST_F(CloudMovieViewControllerUploadTest, AFailedCopyLeavesNothingAndQueuesNothing) {
    const std::size_t before = uploader.uploadInfos().size();
    // The folder exists but this file was never written, so the copy fails on its source.
    pick((folder.path() / "movies" / "gone.mov").string());
    ASSERT_TRUE(copied());
    EXPECT_FALSE(fs::exists(documents(screen->movieUploadName() + ".mov")));
    EXPECT_EQ(uploader.uploadInfos().size(), before);
}

TEST_F(CloudMovieViewControllerUploadTest, CancellingThePickerChangesNothing) {
    const std::size_t queued = uploader.uploadInfos().size();
    const std::size_t files = filesIn(Paths::documentsDirectory());
    screen->helaoban();
    // Lets the picker come up before it is cancelled.
    screenDriver.settle();
    screenDriver.cancelPicker();
    screenDriver.settle();
    EXPECT_FALSE(screen->isCopying());
    EXPECT_TRUE(screen->movieUploadName().empty());
    EXPECT_EQ(filesIn(Paths::documentsDirectory()), files);
    EXPECT_EQ(uploader.uploadInfos().size(), queued);
    EXPECT_TRUE(screen->popover()->isPopoverVisible()) << "only the queue's notifications close it";
}

// A write that fails half-way through the copy (a full disk) ends it: no
// partial movie, no thumbnail without its movie, nothing queued.
TEST_F(CloudMovieViewControllerUploadTest, AStreamErrorMidCopyLeavesNothingAndQueuesNothing) {
    const std::size_t queued = uploader.uploadInfos().size();
    // A real clip, unlike the noise files, has a frame, so there is a thumbnail that the failed
    // copy must take away again.
    const std::string source = movies->videoClip("clip.mp4", 2.0, 160, 90, 0);
    const auto size = fs::file_size(source);
    pick(source);
    ASSERT_TRUE(fs::exists(documents(screen->movieUploadName() + ".png"))) << "written before the copy";
    ASSERT_TRUE(screen->isCopying());
    {
        // Set only after the thumbnail is on disk, so the failure strikes the movie's own write
        // once half of its bytes are reached. The block ends the limit before the checks below.
        testsupport::FileSizeLimit full(size / 2);
        ASSERT_TRUE(copied());
    }
    EXPECT_FALSE(fs::exists(documents(screen->movieUploadName() + ".mov")));
    EXPECT_FALSE(fs::exists(documents(screen->movieUploadName() + ".png")));
    EXPECT_EQ(uploader.uploadInfos().size(), queued);
}

TEST_F(CloudMovieViewControllerUploadTest, ThePickerOpensInAPopoverOrTheLibraryIsMissing) {
    screen->helaoban();
    ASSERT_NE(screen->popover(), nullptr);
    EXPECT_TRUE(screen->popover()->isPopoverVisible());
    EXPECT_EQ(screen->popover()->popoverContentSize(), (CGSize{320, 480}));
    screenDriver.settle();
    EXPECT_EQ(screen->videoPicker()->topViewController()->title(), "视频");
    EXPECT_EQ(screen->videoPicker()->mediaTypes(), std::vector<std::string>{"public.movie"});
    // Closes the first popover so that the second call starts without one.
    screen->popover()->dismissPopoverAnimated(false);

    UIImagePickerController::setSourceTypeAvailable(UIImagePickerController::SourceType::PhotoLibrary, false);
    // With the library unavailable the same call must answer with a single alert.
    screen->helaoban();
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "对不起");
    EXPECT_EQ(alerts[0]->message(), "不支持视频库");
}

}  // namespace
}  // namespace velora::app
