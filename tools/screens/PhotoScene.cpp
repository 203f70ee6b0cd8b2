#include "tools/screens/PhotoScene.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngCodec.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/session/AppContextManagement.h"

namespace velora::screens {

namespace {

// The sync catalog, where the photo screen lists from.
constexpr const char* kPhotoCatalog = "00019700101000000061";
constexpr int kPhotoWidth = 400;
constexpr int kPhotoHeight = 300;
constexpr int kPagerIndex = 2;

void runFor(int milliseconds) {
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

Bytes solidPng(std::uint32_t rgb) {
    auto bitmap = graphics::Bitmap::create(kPhotoWidth, kPhotoHeight);
    for (int y = 0; y < kPhotoHeight; ++y) {
        for (int x = 0; x < kPhotoWidth; ++x) bitmap->row(y)[x] = 0xff000000u | rgb;
    }
    bitmap->markDirty();
    return PngCodec::encode(Image(std::move(bitmap))).value_or(Bytes{});
}

}  // namespace

PhotoScene::PhotoScene(ScreensLoopback& loopback, UIWindow& window)
    : loopback_(loopback), window_(window), formerRoot_(window.rootViewController()) {
    cache_ = std::make_unique<app::CiImageCache>((loopback_.folder() / "ImageCache").string());
    manager_ = app::CiWebImageManager::create(*cache_);
}

PhotoScene::~PhotoScene() { window_.setRootViewController(formerRoot_); }

bool PhotoScene::writeScreens(const Writer& write) {
    seedPhotos();
    auto screen = std::make_shared<app::CloudViewController>();
    screen->setImageManager(manager_.get());
    auto navigation = std::make_shared<UINavigationController>(screen);
    window_.setRootViewController(navigation);
    waitForPictures([this, &screen] {
        const auto thumbs = screen->scrollView()->thumbViews();
        return !screen->progressHUD() && !thumbs.empty() && std::all_of(thumbs.begin(), thumbs.end(), [this](const auto& thumb) {
                   const auto address = Url::parse(thumb->requestString());
                   return address && thumb->thumbImage() && thumb->thumbImage() == manager_->imageWithURL(*address);
               });
    });
    bool written = write("cloud-photos.png", window_);

    screen->edit();
    for (const auto& thumb : screen->scrollView()->thumbViews()) {
        if (thumb->tag() == 1 || thumb->tag() == 3) thumb->didTouch();  // as a tap in select mode
    }
    runFor(400);
    written = write("cloud-photos-select.png", window_) && written;
    screen->cancleSelect();
    runFor(400);

    screen->didSelectThumbAtIndex(kPagerIndex);
    waitForPictures([&navigation] { return navigation->presentedViewController() != nullptr; });
    runFor(600);
    written = write("photo-pager.png", window_) && written;
    navigation->dismissViewControllerAnimated(false);
    runFor(50);
    return written;
}

void PhotoScene::seedPhotos() {
    auto& store = loopback_.cloud().store();
    const std::string catalog = store.systemCatalogID(kPhotoCatalog);
    for (int i = 0; i < kPhotoCount; ++i) {
        // Named so that the list's order by name is this order.
        char name[32];
        std::snprintf(name, sizeof name, "photo-%02d.png", i + 1);
        store.addContent(catalog, name, solidPng(kPhotoColours[i]));
    }
    auto& session = app::AppContextManagement::shareAppContextManagement();
    session.setSyncCatalogID(catalog);
    session.setCachPicArray(nullptr);
}

void PhotoScene::waitForPictures(const std::function<bool()>& ready) {
    ScreensLoopback::pumpUntil([&] { return ready() && manager_->waitingCount() == 0; });
    runFor(300);  // the grid shows a picture that came late a moment after
}

}  // namespace velora::screens
