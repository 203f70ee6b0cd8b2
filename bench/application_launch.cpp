// The application's launch and its photo-library watch, headless, over a
// data folder as a heavy user leaves it: a cached folder tree of 20,000
// entries, 2,000 tasks in each transfer queue's stored lists (and as many
// finished records), a cached photo list of 10,000 and a photo library of
// 10,000 photos, each written through the class that reads it. The account
// is remembered with the automatic sign-in on, so the launch restores it
// offline; the cloud addresses point at a closed loopback port.
//
// BM_LaunchToFirstFrame: from the call of UIApplicationMain until the
// split view's first frame is drawn into the screen's surface (the picture
// a window would show), in a process of its own each time (forked before
// anything was loaded), so that every store is read cold. The child ends
// right after the frame, leaving the data folder as it was.
// Bound: 1.0 s in the Release build.
//
// BM_LibraryChangeAfterBackground: 10,000 photos of which 9,990 are recorded
// as uploaded; after a background stay the library changes, and the scan
// hands the 10 new photos to the backup 3 s later. The longest pass of the
// main run loop from the change until the hand-over ("longest_pass_ms").
// Bound: 16 ms (one 60 Hz frame).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/ApplicationHooks.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/core/LocalPhotoRecord.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/shell/LibraryChangeBackupScan.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopPasses.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/stores/Asset.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/window/UIApplicationMain.h"
#include "support/system/ChildFigures.h"
#include "support/stores/GeneratedAlbum.h"
#include "support/app/TransferArchives.h"

using namespace velora::platform;
using namespace velora::platform::stores;
using namespace velora::platform::ui;
using namespace velora::app;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kAccount = "13800138000";
constexpr int kTreeFolders = 100;
constexpr int kFilesPerFolder = 199;  // with the folders, 20,000 entries
constexpr int kQueueTasks = 2000;
constexpr int kCachedPhotos = 10000;
constexpr int kLibraryPhotos = 10000;
constexpr int kNewPhotos = 10;
constexpr const char* kDelegateClassName = "QuindleforIpadAppDelegate";

double millisecondsOf(SteadyClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Nothing of the application may reach a network beyond a closed port.
void pointAtClosedLoopback() {
    setenv("VELORA_CLOUD_URL", "http://127.0.0.1:9", 1);
    setenv("VELORA_CLOUD_HTTPS_URL", "https://127.0.0.1:9", 1);
    setenv("VELORA_HEADLESS", "1", 1);
    unsetenv("VELORA_PASSWORD");
}

CloudFoldModelRef cachedTree() {
    const Dict empty;
    auto root = std::make_shared<CloudFoldModel>();
    root->initWithDic(&empty);
    root->setFoldIDString("root");
    root->setFoldPathString("/root");
    for (int f = 0; f < kTreeFolders; ++f) {
        auto folder = std::make_shared<CloudFoldModel>();
        folder->initWithDic(&empty);
        const std::string id = "d" + std::to_string(f);
        folder->setFoldIDString(id);
        folder->setFoldNameString("文件夹 " + std::to_string(f));
        folder->setFoldPathString("/root/" + id);
        folder->setFoldUpdateTimeString("20130102030405");
        for (int i = 0; i < kFilesPerFolder; ++i) {
            auto file = std::make_shared<CloudFileModel>();
            file->setFileIDString(id + "f" + std::to_string(i));
            file->setFileWebNameString("文件 " + std::to_string(i) + ".pdf");
            file->setFileStyleString("5");
            file->setFileSuffix("pdf");
            file->setFileSizeString(std::to_string(i * 1024));
            file->setFileUpdateTime("20130102030405");
            folder->subFileArray().push_back(file);
        }
        root->subFoldArray().push_back(folder);
    }
    return root;
}

ArrayRef cachedPhotoList() {
    const ArrayRef photos = Array::make();
    for (int i = 0; i < kCachedPhotos; ++i) {
        auto photo = std::make_shared<ContentModel>();
        const std::string id = "p" + std::to_string(i);
        photo->setContentID(id);
        photo->setContentName("IMG_" + std::to_string(i) + ".JPG");
        photo->setContentSuffix("jpg");
        photo->setThumbnailURL("http://127.0.0.1:9/thumb?contentID=" + id);
        photo->setBigthumbnailURL("http://127.0.0.1:9/big?contentID=" + id);
        photo->setPresentURL("http://127.0.0.1:9/present?contentID=" + id);
        photo->setContentSize("1048576");
        photo->setUpdateTime("20130102030405");
        photos->push(Value(photo));
    }
    return photos;
}

// In a child process, so that the benchmark's own process holds none of it.
void writeStores() {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ApplicationHooks::install();
        AppContextManagement::shareAppContextManagement().setUserID(std::string(kAccount));
        auto& tree = CloudModelControl::defaultCloudModelControl();
        tree.setDropBox(cachedTree());
        tree.saveFiles();
        velora::testsupport::TransferArchives::write(kQueueTasks, kAccount);
        Common::sharedManager().savePic(cachedPhotoList());
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(Value(std::string(kAccount)), Common::kUserNameKey);
        defaults.setBool(true, "autoLogin");
        defaults.setObject(Value("0"), QuindleforIpadAppDelegate::kFirstNewUserKey);
        defaults.setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
        defaults.synchronize();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the stores were not written");
}

// The data folder: the library, then the stores. Made once for the run.
void prepareDataFolder() {
    static const bool prepared = [] {
        pointAtClosedLoopback();
        velora::testsupport::generatedAlbumFolder(kLibraryPhotos);
        writeStores();
        return true;
    }();
    (void)prepared;
}

struct LaunchFigures {
    double toFirstFrameMs = 0;
    double splitViewShown = 0;
};

// The child's side: the application launched through UIApplicationMain;
// the frame drawn on the first pass after the launch, as the window would.
[[noreturn]] void launchAndDrawFirstFrame(int reply) {
    ApplicationHooks::install();
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    velora::platform::ui::window::registerApplicationDelegateClass(
        kDelegateClassName, [] { return std::make_shared<QuindleforIpadAppDelegate>(); });
    const auto start = SteadyClock::now();
    NotificationCenter::defaultCenter().addObserver(
        &reply, UIApplication::kDidFinishLaunchingNotification, nullptr, [&](const Notification&) {
            RunLoop::main().post([&] {
                const auto frame = ScreenSnapshot::image();
                LaunchFigures figures;
                figures.toFirstFrameMs = millisecondsOf(SteadyClock::now() - start);
                const auto delegate = UIApplication::sharedApplication().delegate();
                const auto window = delegate ? delegate->window() : nullptr;
                figures.splitViewShown = frame && window && window->rootViewController() ? 1 : 0;
                const bool written = write(reply, &figures, sizeof figures) == sizeof figures;
                _exit(written ? 0 : 1);
            });
        });
    char program[] = "velora";
    char* arguments[] = {program, nullptr};
    velora::platform::ui::window::UIApplicationMain(1, arguments, nullptr, kDelegateClassName);
    _exit(2);
}

LaunchFigures launchOnce() {
    return velora::testsupport::ChildFigures::measure<LaunchFigures>(launchAndDrawFirstFrame, "the launch");
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    prepareDataFolder();
    double longest = 0;
    double shown = 1;
    for (auto _ : state) {
        const LaunchFigures figures = launchOnce();
        state.SetIterationTime(figures.toFirstFrameMs / 1000);
        longest = std::max(longest, figures.toFirstFrameMs);
        shown = std::min(shown, figures.splitViewShown);
    }
    state.counters["longest_ms"] = longest;
    state.counters["split_view_shown"] = shown;
    state.counters["tree_entries"] = kTreeFolders * (1 + kFilesPerFolder);
    state.counters["tasks_per_queue"] = kQueueTasks;
    state.counters["cached_photos"] = kCachedPhotos;
}

// The library's photo addresses, oldest first.
std::vector<std::string> libraryPhotoURLs() {
    std::vector<std::string> urls;
    bool done = false;
    AssetsLibrary().enumerateGroupsWithTypes(
        AssetsGroup::kTypeSavedPhotos,
        [&](const AssetsGroupRef& group, bool&) {
            if (!group) {
                done = true;
                return;
            }
            group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
            group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool&) {
                if (asset) urls.push_back(asset->defaultRepresentation().url());
            });
        },
        [&](const ErrorRef&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, std::chrono::minutes(2));
    return urls;
}

// Signed in with the automatic backup on; all but the newest photos recorded
// as uploaded, as the backup leaves them.
void recordAllButTheNewest(const std::vector<std::string>& urls) {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    session.setUserID(std::string(kAccount));
    UserDefaults::standardUserDefaults().setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
    std::vector<LocalPhotoRecord> records;
    for (std::size_t i = 0; i + kNewPhotos < urls.size(); ++i) {
        LocalPhotoRecord record;
        record.userID = kAccount;
        record.contentID = "c" + std::to_string(i);
        record.photoURL = urls[i];
        records.push_back(record);
    }
    session.localPhotoURLArr().replace(std::move(records));
}

void BM_LibraryChangeAfterBackground(benchmark::State& state) {
    prepareDataFolder();
    ApplicationHooks::install();
    const std::vector<std::string> urls = libraryPhotoURLs();
    if (urls.size() != static_cast<std::size_t>(kLibraryPhotos)) {
        state.SkipWithError("the library is incomplete");
        return;
    }
    recordAllButTheNewest(urls);
    bool reportedNothing = false;
    NotificationCenter::defaultCenter().addObserver(&reportedNothing, BackupSettings::kBackupFinishReloadUINotification,
                                                    nullptr, [&](const Notification&) { reportedNothing = true; });
    const auto scan = std::make_shared<LibraryChangeBackupScan>();
    SteadyClock::duration longest{};
    SteadyClock::duration sum{};
    long passes = 0;
    for (auto _ : state) {
        scan->arm();  // the background stay
        SteadyClock::duration longestNow{};
        RunLoopPasses::observe([&](SteadyClock::duration worked) {
            longestNow = std::max(longestNow, worked);
            sum += worked;
            ++passes;
        });
        RunLoop::main().post([&] { NotificationCenter::defaultCenter().post(PhotoLibraryFolder::kChangedNotification); });
        NotificationCenter::defaultCenter().addObserver(&scan, PhotoLibraryFolder::kChangedNotification, nullptr,
                                                        [&](const Notification&) { scan->assetsLibraryDidChange(); });
        const auto start = SteadyClock::now();
        // The scan's end disarms it; the hand-over follows on its timer.
        RunLoop::main().runUntil([&] { return !scan->isEnterBackground(); }, std::chrono::seconds(30));
        const auto handOver = start + std::chrono::duration_cast<SteadyClock::duration>(
                                          std::chrono::duration<double>(LibraryChangeBackupScan::kHandOverDelay + 0.2));
        RunLoop::main().runUntil([&] { return SteadyClock::now() >= handOver; }, std::chrono::seconds(10));
        RunLoopPasses::observe(nullptr);
        NotificationCenter::defaultCenter().removeObserver(&scan);
        if (scan->isEnterBackground() || reportedNothing) {
            state.SkipWithError("the new photos were not handed over");
            break;
        }
        state.SetIterationTime(millisecondsOf(longestNow) / 1000);
        longest = std::max(longest, longestNow);
    }
    NotificationCenter::defaultCenter().removeObserver(&reportedNothing);
    state.counters["longest_pass_ms"] = millisecondsOf(longest);
    state.counters["mean_pass_ms"] = passes ? millisecondsOf(sum) / static_cast<double>(passes) : 0;
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["library_photos"] = kLibraryPhotos;
    state.counters["recorded_photos"] = static_cast<double>(urls.size() - kNewPhotos);
}

}  // namespace

// Launched in a forked child each time: first, before the benchmark's own
// process loads anything.
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
// The time per iteration is the longest pass.
BENCHMARK(BM_LibraryChangeAfterBackground)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
