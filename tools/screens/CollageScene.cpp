/*
 * Produces the collage pictures by driving the chooser and the editor themselves: a dated album is
 * written to the pictures folder, photos are picked in the popover, and their images go to the
 * editor, which is pictured with a layout and frame chosen, with its save panel, and in the middle
 * of a drag. writeScreens pins the clock around the whole run, since settle moves time by stepping
 * it. The chooser has to come first, because the editor works on the images it hands back. The
 * popover and the former root are members, so the destructor can tidy up after an early return.
 */
#include "tools/screens/CollageScene.h"

#include <filesystem>
#include <iostream>

#include "Classes/photos/collage/PhotoTableCell.h"
#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/ExifMetadata.h"
#include "platform/stores/JpegExifWriter.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {
namespace {

constexpr CGSize kCollagePopoverSize{320, 480};
constexpr CGRect kPopoverAnchor{{100, 10}, {1, 1}};
constexpr int kPhotoWidth = 320;
constexpr int kPhotoHeight = 240;
// At least two are needed, since writeMidSwap drags tile 0 onto tile 1, and the chooser's first
// row must offer this many.
constexpr int kChosen = 3;

}  // namespace

// The root is remembered before writeChooser and writeEditor replace it; the shared pointer keeps
// it alive until the destructor sets it again.
CollageScene::CollageScene(UIWindow& window, SceneClock& clock)
    : window_(window), clock_(clock), formerRoot_(window.rootViewController()) {}

CollageScene::~CollageScene() {
    // Still set when writeChooser returned early, so the popover is taken down before the root it
    // was presented over is replaced.
    if (popover_) popover_->dismissPopoverAnimated(false);
    window_.setRootViewController(formerRoot_);
}

void CollageScene::seedAlbum() const {
    const auto folder = std::filesystem::path(stores::DeviceStorePaths::picturesDirectory()) / kAlbum;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kPhotoCount; ++i) {
        // Each channel is cut out of the 24-bit colour and scaled to 0..1: 0xe53935 gives 229, 57
        // and 53, so about 0.90, 0.22 and 0.21.
        const std::uint32_t rgb = kPhotoColours[i];
        auto bitmap = BitmapContext::create({kPhotoWidth, kPhotoHeight});
        if (!bitmap) continue;
        bitmap->context().setFillColor(
            Color::rgb((rgb >> 16 & 0xff) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0));
        bitmap->context().fillRect({{0, 0}, {kPhotoWidth, kPhotoHeight}});
        const auto picture = bitmap->image();
        const auto jpeg = picture ? JpegCodec::encode(*picture, 0.9) : std::nullopt;
        // The index is the last digit of the seconds: photo 0 is dated 09:30:10 and photo 5
        // 09:30:15, which keeps them oldest first. A single digit has room for ten photos at most.
        const auto dated = jpeg ? stores::JpegExifWriter::withExif(
                                      *jpeg, stores::ExifMetadata::blockWithDate("2013:05:01 09:30:1" + std::to_string(i)))
                                : std::nullopt;
        if (dated) FileManager::defaultManager().writeAtomically((folder / ("p" + std::to_string(i) + ".jpg")).string(), *dated);
    }
}

// The library notices the new folder on its own time: asked again until the
// album lists all its photos.
stores::AssetsGroupRef CollageScene::album() const {
    // When the rounds run out, the latest listing is returned as it is, perhaps short of photos or
    // null, and writeChooser finds out from the row.
    stores::AssetsGroupRef found;
    for (int attempt = 0; attempt < 100; ++attempt) {
        found = listedAlbum();
        if (found && found->numberOfAssets() == static_cast<std::size_t>(kPhotoCount)) break;
        ScreensLoopback::runFor(100);
    }
    return found;
}

stores::AssetsGroupRef CollageScene::listedAlbum() const {
    stores::AssetsGroupRef found;
    bool listed = false;
    // A library of its own: the shared one may have listed its folder
    // before the album was written.
    stores::AssetsLibrary(std::make_shared<stores::PhotoLibraryFolder>(stores::DeviceStorePaths::picturesDirectory(),
                                                                      stores::DeviceStorePaths::photoIndexPath()))
        .enumerateGroupsWithTypes(
        stores::AssetsGroup::kTypeAll,
        [&](const stores::AssetsGroupRef& group, bool&) {
            // A null group marks the end of the listing, so the wait below ends there and not at
            // the first match; an error ends it too.
            if (!group) listed = true;
            else if (group->valueForProperty(stores::AssetsGroup::kPropertyName).stringValue() == kAlbum) found = group;
        },
        [&](const ErrorRef&) { listed = true; });
    RunLoop::main().runUntil([&] { return listed; }, std::chrono::seconds(10));
    return found;
}

void CollageScene::settle(double seconds) {
    // Needs the pinned clock: the step makes timers and animations due, and running the loop lets
    // them act. Callers add 0.1 to a duration so that the step goes past its end.
    clock_.step(platform::seconds(seconds));
    ScreensLoopback::runFor(50);
}

bool CollageScene::writeScreens(const Writer& write) {
    clock_.pin();
    seedAlbum();
    std::vector<UIImageRef> chosen;
    bool written = writeChooser(write, chosen);
    // The call stands before the && so that the editor's pictures are still tried after the
    // chooser's failed.
    written = writeEditor(write, chosen) && written;
    clock_.unpin();
    return written;
}

// Three photos chosen as taps choose them, the strip settled.
bool CollageScene::writeChooser(const Writer& write, std::vector<UIImageRef>& chosen) {
    auto host = std::make_shared<UIViewController>();
    window_.setRootViewController(host);
    auto chooser = std::make_shared<app::SelectPhotoViewController>();
    chooser->setAssetGroup(album());
    popover_ = std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(chooser));
    popover_->setPopoverContentSize(kCollagePopoverSize);
    popover_->presentPopoverFromRect(kPopoverAnchor, *host->view(), UIPopoverArrowDirectionUp, false);
    RunLoop::main().runUntil([&] { return chooser->view()->isUserInteractionEnabled(); }, std::chrono::seconds(10));
    settle(app::SelectPhotoViewController::kSecondReloadDelay + 0.1);
    // The delay above passes by stepping the clock; the assets are waited for by running the loop,
    // for ten seconds at most.
    RunLoop::main().runUntil([&] { return chooser->apAssets().size() == kPhotoCount; }, std::chrono::seconds(10));
    chooser->tableView()->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<app::PhotoTableCell>(chooser->tableView()->cellForRowAtIndexPath({0, 0}));
    if (row) row->layoutIfNeeded();
    // The count is checked here because the loop below indexes the buttons up to kChosen.
    if (!row || row->thumbnailButtons().size() < kChosen) {
        std::cerr << "velora-screens: the collage album shows no photos" << std::endl;
        return false;
    }
    for (int i = 0; i < kChosen; ++i) row->toggleSelection(*row->thumbnailButtons()[static_cast<std::size_t>(i)]);
    settle(app::SelectPhotoViewController::kStripAnimationDuration + 0.1);
    chosen = chooser->imageArr();
    const bool written = write("collage-chooser.png", window_);
    popover_->dismissPopoverAnimated(false);
    popover_.reset();
    return written;
}

// The editor as the split view's detail; then its save panel.
bool CollageScene::writeEditor(const Writer& write, const std::vector<UIImageRef>& chosen) {
    auto editor = std::make_shared<app::PuzzleViewController>();
    editor->getAllImage(chosen);
    auto split = std::make_shared<UISplitViewController>();
    split->setMasterColumnWidth(kMasterColumnWidth);
    split->setViewControllers({std::make_shared<UIViewController>(), std::make_shared<UINavigationController>(editor)});
    window_.setRootViewController(split);
    settle(0.1);
    // One tile is expected for each chosen image; the check also keeps front() below off an empty
    // list.
    if (editor->viewArr().size() != chosen.size() || chosen.empty()) return false;
    auto& bar = *editor->bottomBar();
    // The tags count from zero: base + 1 is the second layout, and base + 2 the third frame.
    bar.chooseImg(dynamic_cast<UIControl&>(*bar.layoutList()->viewWithTag(app::CommonScrollView::kLayoutTagBase + 1)));
    bar.chooseImg(dynamic_cast<UIControl&>(*bar.frameList()->viewWithTag(app::CommonScrollView::kFrameTagBase + 2)));
    settle(app::PuzzleViewController::kChangeAnimationSeconds + 0.1);
    editor->viewArr().front()->setZoomScale(kZoomedScale);
    settle(0.1);
    bool written = write("collage-editor.png", window_);

    editor->saveAndshare();
    settle(0.1);
    written = write("collage-save-panel.png", window_) && written;
    editor->loginOut();
    settle(0.1);
    return writeMidSwap(write, *editor) && written;
}

// The finger goes down on the first tile, holds until the long press takes
// it and moves in steps until the frame has snapped onto the second tile;
// the picture is taken before it lifts.
bool CollageScene::writeMidSwap(const Writer& write, app::PuzzleViewController& editor) {
    // The centre is in the coordinates of the editor's view, which screenPointIn converts from: a
    // rectangle at (10, 20) sized 100 by 80 gives (60, 60).
    const auto centreOf = [&](std::size_t tile) {
        const CGRect hit = editor.hitRectOf(*editor.viewArr().at(tile));
        return CGPoint{hit.origin.x + hit.size.width / 2, hit.origin.y + hit.size.height / 2};
    };
    const CGPoint from = centreOf(0);
    const CGPoint to = centreOf(1);
    auto& application = UIApplication::sharedApplication();
    const auto touch = application.beginTouch(screenPointIn(*editor.view(), from));
    settle(app::PuzzleViewController::kLongPressSeconds + 0.1);
    for (int step = 1; step <= kSwapSteps; ++step) {
        // The cast keeps this from being an integer division, which would give 0 until the last
        // step. From x 100 to 400, step 2 of 6 lands on 200, and step 6 exactly on the target.
        const CGFloat share = static_cast<CGFloat>(step) / kSwapSteps;
        application.moveTouch(touch, screenPointIn(*editor.view(), {from.x + (to.x - from.x) * share,
                                                                     from.y + (to.y - from.y) * share}));
        settle(0.05);
    }
    settle(app::PuzzleViewController::kSnapSeconds + 0.1);
    const bool written = write("collage-mid-swap.png", window_);
    // Lifted only after the picture, then given time to finish, so that no touch or animation
    // outlives the scene.
    application.endTouch(touch);
    settle(app::PuzzleViewController::kChangeAnimationSeconds + 0.1);
    return written;
}

CGPoint CollageScene::screenPointIn(const UIView& view, CGPoint point) const {
    return window_.convertPointToScreen(view.convertPointToView(point, &window_));
}

}  // namespace velora::screens
