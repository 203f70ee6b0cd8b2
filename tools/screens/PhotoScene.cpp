/*
 * Seeds the loopback cloud, drives the photo and video screens in the window and passes each
 * settled state to the writer callback. Photos run from the empty catalog through the seeded grid,
 * select mode, the pager and its zoom to the offline grid; videos run from the grid through a held
 * download to the movie player. Thumbnails load through one image manager, which the waits also
 * query to learn when pictures have arrived. Each step leaves the network, downloads and clock as
 * the next one needs them, so the order of calls matters.
 */
#include "tools/screens/PhotoScene.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"
#include "Classes/photos/movies/CloudMovieViewController.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/photos/browser/PbPhotoScrollViewController.h"
#include "Classes/photos/browser/PbThumbView.h"
#include "Classes/session/core/AppContextManagement.h"
#include "tools/screens/SolidPicture.h"
#include "tools/screens/ScreensLoopback.h"
#include "transport/Reachability.h"

extern char** environ;

namespace velora::screens {

namespace {

// The photo catalog, where the photo screen lists from.
constexpr const char* kPhotoCatalog = "00019700101000000061";
constexpr int kCloudPhotoWidth = 400;
constexpr int kCloudPhotoHeight = 300;
// Counts from zero, so 2 opens the third photo, the "3 of 12" of the pager.
constexpr int kPagerIndex = 2;
// Half a second each: red, green, blue, white.
constexpr const char* kClipGraph =
    "color=c=0xe53935:s=320x240:r=24:d=0.5[a];color=c=0x43a047:s=320x240:r=24:d=0.5[b];"
    "color=c=0x1e88e5:s=320x240:r=24:d=0.5[c];color=c=0xffffff:s=320x240:r=24:d=0.5[d];"
    "[a][b][c][d]concat=n=4:v=1:a=0[out0]";
// Clips padded to ten loopback pieces of 16 KiB, so that a hold after four
// pieces stands at 40 %.
constexpr std::size_t kClipSize = 163'840;
// Applied to the clip download: 65,536 of kClipSize's 163,840 bytes is 0.4, the share kHeldShare
// waits for. Change the three together.
constexpr std::int64_t kPhotoHeldAt = 65'536;
constexpr const char* kClipNames[] = {"海边日落.mp4", "生日聚会 2013.mov", "A very long holiday video name.mp4"};

}  // namespace

// The former root is taken here, before a scene replaces it. The cache must exist before the
// manager that refers to it; cache_ is also declared first, so manager_ is released before the
// cache goes.
PhotoScene::PhotoScene(ScreensLoopback& loopback, UIWindow& window, SceneClock& clock)
    : loopback_(loopback), window_(window), clock_(clock), formerRoot_(window.rootViewController()) {
    cache_ = std::make_unique<app::CiImageCache>((loopback_.folder() / "ImageCache").string());
    manager_ = app::CiWebImageManager::create(*cache_);
}

PhotoScene::~PhotoScene() { window_.setRootViewController(formerRoot_); }

// The videos are written even when a photo picture failed, because writeVideoScreens() stands on
// the left of the &&.
bool PhotoScene::writeScreens(const Writer& write) {
    const bool photos = writePhotoScreens(write);
    return writeVideoScreens(write) && photos;
}

std::shared_ptr<UINavigationController> PhotoScene::showGrid(
    const std::shared_ptr<app::CloudThumbsViewController>& screen) {
    // Set before the screen enters the window, since the wait below compares the thumbnails with
    // what this manager holds.
    screen->setImageManager(manager_.get());
    auto navigation = std::make_shared<UINavigationController>(screen);
    window_.setRootViewController(navigation);
    // A thumbnail counts as done once it shows the very image the manager holds for its address,
    // so some other image in its place keeps the wait going. The check for an empty list is needed
    // because all_of is true over no thumbnails and would end the wait too early.
    ScreensLoopback::pumpUntil([this, &screen] {
        const auto thumbs = screen->scrollView()->thumbViews();
        return !screen->progressHUD() && !thumbs.empty() && std::all_of(thumbs.begin(), thumbs.end(), [this](const auto& thumb) {
                   const auto address = Url::parse(thumb->requestString());
                   return address && thumb->thumbImage() && thumb->thumbImage() ==
                                                                 manager_->heldImageWithURL(*address, app::PbThumbView::tileTarget());
               });
    });
    ScreensLoopback::runFor(300);
    return navigation;
}

// Before any photo is in the catalog: the picture with its upload button.
bool PhotoScene::writeEmptyGrid(const Writer& write) {
    // Runs before seedPhotos(), while the catalog has no photos. showGrid() is of no use here, as
    // it waits for at least one thumbnail; the sign of an empty list is the default view showing
    // with no progress HUD.
    usePhotoCatalog();
    auto screen = std::make_shared<app::CloudViewController>();
    screen->setImageManager(manager_.get());
    window_.setRootViewController(std::make_shared<UINavigationController>(screen));
    ScreensLoopback::pumpUntil([&] { return !screen->progressHUD() && !screen->defaultView()->isHidden(); });
    ScreensLoopback::runFor(300);
    return write("cloud-photos-empty.png", window_);
}

// The network gone: the last list stays, under the warning bar.
bool PhotoScene::writeOfflineGrid(const Writer& write) {
    loopback_.setNetworkUp(false);
    // The screens learn of the change through this notification, so it is posted after the
    // loopback's state has been switched, both going down and coming back.
    NotificationCenter::defaultCenter().post(transport::kNetworkReachabilityChangedNotification);
    ScreensLoopback::runFor(400);
    const bool written = write("cloud-photos-offline.png", window_);
    // The network comes back whether or not the picture was written, since the video scene
    // downloads from the same loopback.
    loopback_.setNetworkUp(true);
    NotificationCenter::defaultCenter().post(transport::kNetworkReachabilityChangedNotification);
    ScreensLoopback::runFor(400);
    return written;
}

// A double tap's zoom, at the middle of the photo, once its steps are done.
bool PhotoScene::writeZoomedPager(const Writer& write, const std::shared_ptr<UIViewController>& pager) {
    // With nothing presented, `pager` is null, both casts give null and the method returns false.
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(pager);
    auto browser = std::dynamic_pointer_cast<app::PbPhotoScrollViewController>(
        navigation ? navigation->topViewController() : nullptr);
    if (!browser) return false;
    // A negative index would become a huge unsigned number here and fail the bounds check below.
    const auto index = static_cast<std::size_t>(browser->currentIndex());
    const auto page = index < browser->photoViews().size() ? browser->photoViews()[index] : nullptr;
    if (!page) return false;
    page->zoomToLocation({page->bounds().size.width / 2, page->bounds().size.height / 2});
    ScreensLoopback::runFor(600);
    // A page that did not zoom counts as a failure, and no picture is written for it.
    return page->isZoomed() && write("photo-pager-zoomed.png", window_);
}

// Each write() stands left of the && so that it runs even after an earlier failure; `written` only
// gathers the results.
bool PhotoScene::writePhotoScreens(const Writer& write) {
    bool written = writeEmptyGrid(write);
    // Comes after the empty grid's picture, and a new screen is made below to list the filled
    // catalog.
    seedPhotos();
    auto screen = std::make_shared<app::CloudViewController>();
    const auto navigation = showGrid(screen);
    written = write("cloud-photos.png", window_) && written;

    screen->edit();
    for (const auto& thumb : screen->scrollView()->thumbViews()) {
        // Tags count from zero, so 1 and 3 are the second and fourth photos.
        if (thumb->tag() == 1 || thumb->tag() == 3) thumb->didTouch();  // as a tap in select mode
    }
    ScreensLoopback::runFor(400);
    written = write("cloud-photos-select.png", window_) && written;
    // Select mode ends before the pager is opened, so that the choice of a thumbnail below opens
    // it.
    screen->cancleSelect();
    ScreensLoopback::runFor(400);

    screen->didSelectThumbAtIndex(kPagerIndex);
    // Waits for the pager to be presented and for the image manager to have no requests waiting;
    // the run after it gives the screen time to settle.
    ScreensLoopback::pumpUntil(
        [&] { return navigation->presentedViewController() != nullptr && manager_->waitingCount() == 0; });
    ScreensLoopback::runFor(600);
    written = write("photo-pager.png", window_) && written;
    written = writeZoomedPager(write, navigation->presentedViewController()) && written;
    // The grid must be on top again for the offline picture.
    navigation->dismissViewControllerAnimated(false);
    ScreensLoopback::runFor(50);
    // Last: the warning bar stays once the network is back.
    return writeOfflineGrid(write) && written;
}

void PhotoScene::usePhotoCatalog() {
    auto& session = app::AppContextManagement::shareAppContextManagement();
    session.setPhotoCatalogID(loopback_.cloud().store().systemCatalogID(kPhotoCatalog));
    // Drops the list the session keeps. The second call, after seeding, would otherwise leave the
    // list from the empty catalog in place.
    session.setCachPicArray(nullptr);
}

void PhotoScene::seedPhotos() {
    auto& store = loopback_.cloud().store();
    const std::string catalog = store.systemCatalogID(kPhotoCatalog);
    for (int i = 0; i < kPhotoCount; ++i) {
        // Named so that the list's order by name is this order.
        char name[32];
        // The zero padding keeps name order equal to number order: without it "photo-10.png" would
        // sort before "photo-2.png".
        std::snprintf(name, sizeof name, "photo-%02d.png", i + 1);
        store.addContent(catalog, name, SolidPicture::png(kCloudPhotoWidth, kCloudPhotoHeight, kPhotoColours[i]));
    }
    usePhotoCatalog();
}

// Runs ffmpeg as a child process, waits for it and reads back the file it wrote. The file stays in
// the loopback folder, where writeVideoScreens() finds it again for the player.
Bytes PhotoScene::makeClip(const std::string& name) const {
    const std::string path = (loopback_.folder() / name).string();
    // The lavfi input generates the frames from kClipGraph, so no source file is needed. -y
    // replaces a clip left under the same name, and -nostdin keeps ffmpeg from reading the
    // terminal.
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                          kClipGraph, "-c:v", "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p", path};
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // spawn; the list must end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    // The order matters: the child is waited for only if it was started, and its status is read
    // only if the wait succeeded. A child ended by a signal or with a nonzero code gives an empty
    // clip.
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool PhotoScene::writeVideoScreens(const Writer& write) {
    Bytes clip = makeClip("clip.mp4");
    // A clip larger than kClipSize is refused, because the resize below would cut off its end
    // instead of padding it.
    if (clip.empty() || clip.size() > kClipSize) return false;
    clip.resize(kClipSize);
    auto& store = loopback_.cloud().store();
    for (const char* name : kClipNames) store.addContent(store.topCatalogID(), name, clip);

    auto screen = std::make_shared<app::CloudMovieViewController>();
    const auto navigation = showGrid(screen);
    bool written = write("cloud-videos.png", window_);

    // Set before play() starts the download, so that it cannot run past the 40 % mark.
    loopback_.cloud().holdDownloadsAfter(kPhotoHeldAt);
    screen->play(0);
    std::shared_ptr<app::CloudMovieDownLoadPreVC> loading;
    // The progress is compared with a margin of 0.01, so 0.39 is enough and float rounding cannot
    // stall the wait. The thumbnail requests must be finished as well.
    ScreensLoopback::pumpUntil([&] {
        loading = std::dynamic_pointer_cast<app::CloudMovieDownLoadPreVC>(navigation->topViewController());
        return loading && loading->movieDownLoadProgressView()->progress() >= kHeldShare - 0.01 &&
               manager_->waitingCount() == 0;
    });
    ScreensLoopback::runFor(600);
    written = write("video-loading.png", window_) && written;
    // Released whatever the write returned, so the held download does not outlast its picture.
    loopback_.cloud().releaseDownloads();
    // The player opens the file ffmpeg wrote to disk, not the padded copy in the cloud store.
    return writeMoviePlayer(write, *navigation, (loopback_.folder() / "clip.mp4").string()) && written;
}

bool PhotoScene::writeMoviePlayer(const Writer& write, UIViewController& host, const std::string& clip) {
    auto player = std::make_shared<media::MPMoviePlayerViewController>(Url::fileURLWithPath(clip));
    // Pinned before the player is presented, so that loading takes no scene time and the one step
    // below fixes the position in the movie.
    clock_.pin();
    host.presentViewController(player, false);
    const auto& movie = *player->moviePlayer();
    // The clock is stepped only once the duration is known; the next wait is for a frame to reach
    // the picture view.
    ScreensLoopback::pumpUntil([&movie] { return movie.duration() > 0; });
    clock_.step(seconds(media::MPMoviePlayerViewController::kRefreshInterval));
    ScreensLoopback::pumpUntil([&movie] { return movie.view()->pictureView()->image() != nullptr; });
    ScreensLoopback::runFor(50);
    const bool written = write("movie-player.png", window_);
    player->moviePlayer()->stop();
    host.dismissViewControllerAnimated(false);
    // The clock runs again only after the player has been stopped and dismissed.
    clock_.unpin();
    ScreensLoopback::runFor(50);
    return written;
}

}  // namespace velora::screens
