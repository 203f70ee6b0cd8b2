// The cloud photo grid filling with 300 thumbnails of 7000 x 7000 pixels
// (a PNG and a JPEG in turn, served by a loopback server as their own
// thumbnails), in a window on an X server of its own, its event loop run as
// the application runs it: the grid moves down a screenful each time every
// thumbnail on screen shows its picture, to the last row. What a tap waits
// for meanwhile: "longest_stall_ms", the most that a probe due every 5 ms
// on the main loop came late, and "stalls_over_100ms", how often it came
// more than 100 ms late; "fill_s", the time to the last row's pictures;
// "peak_rss_MiB", resident memory at its highest during the fill.
// Bound: no stall over 100 ms.
//
// BM_EndlessBodies: thirty thumbnails whose bodies never end, asked for at
// once, until every download gave up ("peak_rss_growth_MiB", the resident
// peak above the start), then a legitimate large photo (the 7000 x 7000
// JPEG) over the same loader ("photo_ms", until it arrives).
// Bound: the growth within the download budget (128 MiB) and a little.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Classes/photos/browser/PbThumbView.h"
#include "Classes/photos/browser/PbThumbsView.h"
#include "Classes/photos/browser/PbThumbsViewController.h"
#include "Classes/photos/webimages/CiImageCache.h"
#include "Classes/photos/browser/CiWebImageDataSource.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/window/ScreenWindow.h"
#include "StallProbe.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"
#include "support/system/XvfbDisplay.h"
#include "testserver/TestServer.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::testserver::TestServer;
using velora::testsupport::ProcessMemory;
using velora::testsupport::TempDirectory;
using velora::testsupport::XvfbDisplay;
namespace app = velora::app;

namespace {

constexpr int kThumbnails = 300;
constexpr int kSide = 7000;
constexpr int kEndless = 30;
constexpr CGFloat kScreenful = 670;
constexpr auto kPatience = std::chrono::minutes(30);
using Clocked = std::chrono::steady_clock;

// Smooth colours with a fine pattern, so that both files stay well within
// what one picture may take (32 MiB) while every pixel is decoded.
struct Pictures {
    Bytes png;
    Bytes jpeg;

    Pictures() {
        auto bitmap = graphics::Bitmap::create(kSide, kSide);
        for (int y = 0; y < kSide; ++y) {
            std::uint32_t* row = bitmap->row(y);
            for (int x = 0; x < kSide; ++x) {
                const auto r = static_cast<std::uint32_t>(x * 255 / kSide);
                const auto g = static_cast<std::uint32_t>(y * 255 / kSide);
                row[x] = 0xff000000u | r << 16 | g << 8 | static_cast<std::uint32_t>((x ^ y) & 0x1f);
            }
        }
        bitmap->markDirty();
        const graphics::Image picture(std::move(bitmap));
        png = *graphics::PngCodec::encode(picture);
        jpeg = *graphics::JpegCodec::encode(picture, 0.8);
    }
};

const Pictures& pictures() {
    static const Pictures made;
    return made;
}

// The thumbnails, and bodies that never end, until the client hangs up.
struct Service {
    TestServer server;

    Service() {
        server.routeRegex("GET", "/thumb/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
            const Bytes& bytes = std::stoi(request.matches[1]) % 2 ? pictures().jpeg : pictures().png;
            response.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
        });
        server.routeRegex("GET", "/endless/(\\d+)", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
                static const std::string piece(256 * 1024, 'x');
                return sink.write(piece.data(), piece.size());
            });
        });
        server.start();
    }
    std::string address(const std::string& path) const { return server.baseUrl() + path; }
};

Service& service() {
    static Service shared;
    return shared;
}

XvfbDisplay* display() {
    static std::unique_ptr<XvfbDisplay> shared = XvfbDisplay::start();
    return shared.get();
}

ArrayRef largeThumbnails() {
    auto photos = Array::make({});
    for (int i = 0; i < kThumbnails; ++i) {
        auto photo = std::make_shared<app::ContentModel>();
        photo->setContentID("large" + std::to_string(i));
        photo->setThumbnailURL(service().address("/thumb/" + std::to_string(i)));
        photo->setBigthumbnailURL(service().address("/thumb/" + std::to_string(i)));
        photo->setContentSuffix(i % 2 ? "jpg" : "png");
        photos->push(Value(photo));
    }
    return photos;
}

class LargeGrid : public app::PbThumbsViewController {
public:
    void helaoban() override {}
};

// Every thumbnail on screen shows its 7000-point picture, not a placeholder.
bool screenShown(const app::PbThumbsView& thumbs) {
    const auto views = thumbs.thumbViews();
    return !views.empty() && std::all_of(views.begin(), views.end(), [](const auto& thumb) {
        return thumb->thumbImage() && thumb->thumbImage()->size().width == kSide;
    });
}

void BM_LargeThumbnailGridFill(benchmark::State& state) {
    if (!display()) return state.SkipWithError("Xvfb is not installed");
    service();
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    for (auto _ : state) {
        TempDirectory folder;
        app::CiImageCache cache(folder / app::CiImageCache::kFolderName);
        auto manager = app::CiWebImageManager::create(cache);
        auto screen = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        auto grid = std::make_shared<LargeGrid>();
        grid->setImageManager(manager.get());
        screen->setRootViewController(std::make_shared<UINavigationController>(grid));
        screen->makeKeyAndVisible();
        auto window = ScreenWindow::open();
        if (!window) return state.SkipWithError("no window");
        window->attach([] {});
        ProcessMemory::resetPeak();
        const auto start = Clocked::now();
        StallProbe probe;
        grid->setDataSource(app::CiWebImageDataSource::initWithArr(largeThumbnails(), app::CiWebImageDataSource::kPhotoType,
                                                                   manager.get()));
        auto& thumbs = *grid->scrollView();
        thumbs.layoutIfNeeded();
        const CGFloat bottom = thumbs.maximumContentOffset().y;
        for (CGFloat offset = 0;; offset = std::min(bottom, offset + kScreenful)) {
            thumbs.setContentOffset({0, offset});
            if (!RunLoop::main().runUntil([&] { return screenShown(thumbs); }, kPatience)) {
                return state.SkipWithError("the pictures did not arrive");
            }
            if (offset >= bottom) break;
        }
        state.counters["fill_s"] = std::chrono::duration<double>(Clocked::now() - start).count();
        state.counters["longest_stall_ms"] = probe.longestMs();
        state.counters["stalls_over_100ms"] = probe.over100Ms();
        state.counters["peak_rss_MiB"] = static_cast<double>(ProcessMemory::statusKiB("VmHWM:")) / 1024;
        screen->setRootViewController(nullptr);
    }
}

class Arrival : public app::CiWebImageManagerDelegate {
public:
    bool arrived = false;
    void webImageManagerDidFinishWithImage(app::CiWebImageManager&, const UIImageRef& image) override {
        arrived = image != nullptr;
    }
};

void BM_EndlessBodies(benchmark::State& state) {
    service();
    for (auto _ : state) {
        TempDirectory folder;
        app::CiImageCache cache(folder / app::CiImageCache::kFolderName);
        auto manager = app::CiWebImageManager::create(cache);
        int stops = 0;
        NotificationCenter::defaultCenter().addObserver(&stops, app::CiWebImageDownloader::kDownloadStopNotification,
                                                        nullptr, [&stops](const Notification&) { ++stops; });
        const long startKiB = ProcessMemory::statusKiB("VmRSS:");
        ProcessMemory::resetPeak();
        auto waiting = std::make_shared<Arrival>();
        for (int body = 0; body < kEndless; ++body) {
            manager->downloadWithURL(Url::parse(service().address("/endless/" + std::to_string(body))), waiting);
        }
        RunLoop::main().runUntil([&] { return stops == kEndless; }, kPatience);
        NotificationCenter::defaultCenter().removeObserver(&stops);
        if (stops != kEndless) return state.SkipWithError("the endless downloads did not end");
        state.counters["peak_rss_growth_MiB"] =
            static_cast<double>(ProcessMemory::statusKiB("VmHWM:") - startKiB) / 1024;

        const auto asked = Clocked::now();
        auto photo = std::make_shared<Arrival>();
        manager->downloadWithURL(Url::parse(service().address("/thumb/1")), photo);
        if (!RunLoop::main().runUntil([&] { return photo->arrived; }, kPatience)) {
            return state.SkipWithError("the photo did not arrive");
        }
        state.counters["photo_ms"] = std::chrono::duration<double, std::milli>(Clocked::now() - asked).count();
    }
}

}  // namespace

BENCHMARK(BM_LargeThumbnailGridFill)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EndlessBodies)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
