// The cloud photo grid over a list of photos whose thumbnails the image
// cache holds on disk (one picture of its own pixels under every thumbnail
// address of the loopback; memory starts empty, as after a restart), in its
// five-column layout, headless: each iteration scrolls from the top to the
// bottom one screenful (670 points) at a time and waits until every
// thumbnail on screen shows its picture ("waits_for_pictures" counts the
// turns it had to wait). "time_per_frame_us" times the frames a user sees:
// at each step, the one right after it and the one with its pictures in,
// each laid out and drawn whole into a bitmap as the window draws. "thumb_views" is how many
// thumbnail views the grid ever made (on screen and waiting for reuse),
// "rss_growth_KiB" how far resident memory rose over the scroll. The peer,
// BM_TableOfFive, is the platform's table with the same thumbnails as rows of
// five image views (a row per five photos), scrolled and drawn the same way.
//
// Bound (Release): a frame within one 60 Hz frame (16,667 us), never more
// than (rows on screen + 1) x 5 thumbnail views (30), and resident memory
// not growing with the count (compare 1,000 and 10,000).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/photos/webimages/CiImageCache.h"
#include "Classes/photos/browser/CiWebImageDataSource.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/browser/PbThumbsView.h"
#include "Classes/photos/browser/PbThumbsViewController.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ProcessMemory;
using velora::testsupport::TempDirectory;

namespace {

constexpr int kPerRow = 5;
constexpr CGFloat kScreenful = 670;

std::string thumbnailAddress(int index) {
    return "http://127.0.0.1:9/thumbnail/" + std::to_string(index) + ".jpg";
}

// The loopback's thumbnail size, which no placeholder has.
constexpr int kThumbnailSide = 120;

// Pictures of pixels of their own, more than a screen shows at once, so that
// drawing cannot lean on flat or repeated pixels.
constexpr int kDistinctPictures = 60;

// A gradient in a colour of `index`'s own.
UIImageRef thumbnail(int index) {
    index %= kDistinctPictures;
    auto bitmap = graphics::Bitmap::create(kThumbnailSide, kThumbnailSide);
    const std::uint32_t tint = 0xff000000u | (static_cast<std::uint32_t>(index * 2654435761u) & 0x00ffffffu);
    for (int y = 0; y < kThumbnailSide; ++y) {
        for (int x = 0; x < kThumbnailSide; ++x) bitmap->row(y)[x] = tint ^ static_cast<std::uint32_t>(x + y * 256);
    }
    bitmap->markDirty();
    return UIImage::imageWithCGImage(Image(std::move(bitmap)), 1, UIImageOrientation::Up);
}

ArrayRef photoList(int count) {
    auto photos = Array::make({});
    for (int i = 0; i < count; ++i) {
        auto photo = std::make_shared<velora::app::ContentModel>();
        photo->setContentID("photo" + std::to_string(i));
        photo->setThumbnailURL(thumbnailAddress(i));
        photo->setBigthumbnailURL(thumbnailAddress(i));
        photo->setContentSuffix("jpg");
        photos->push(Value(photo));
    }
    return photos;
}

class Grid : public velora::app::PbThumbsViewController {
public:
    void helaoban() override {}
};

// Scrolls `scroller` from its top to its bottom a screenful at a time and
// times the frames a user sees at each step: the one right after the step
// (the scroll, the layout and the whole screen drawn), and the one drawn once
// `shown` answers that the step's pictures are in.
void scrollTopToBottom(benchmark::State& state, UIScrollView& scroller, const std::function<bool()>& shown) {
    const CGFloat bottom = scroller.maximumContentOffset().y;
    const auto screen = graphics::BitmapContext::create(UIScreen::mainScreen().bounds().size, true);
    long frames = 0;
    std::chrono::duration<double, std::micro> drawing{};
    const auto timeFrame = [&](const std::function<void()>& change) {
        const auto begun = std::chrono::steady_clock::now();
        change();
        ViewRenderer::layoutScreen();
        ViewRenderer::drawScreen(screen->context());
        drawing += std::chrono::steady_clock::now() - begun;
        ++frames;
    };
    long rssGrowth = 0;
    for (auto _ : state) {
        const long before = ProcessMemory::statusKiB("VmRSS:");
        for (CGFloat offset = 0;; offset = std::min(bottom, offset + kScreenful)) {
            timeFrame([&] { scroller.setContentOffset({0, offset}); });
            if (!shown()) state.SkipWithError("pictures missing");
            timeFrame([] {});
            if (offset >= bottom) break;
        }
        rssGrowth = std::max(rssGrowth, ProcessMemory::statusKiB("VmRSS:") - before);
        scroller.setContentOffset({0, 0});
        scroller.layoutIfNeeded();
    }
    state.counters["time_per_frame_us"] = drawing.count() / static_cast<double>(std::max(1L, frames));
    state.counters["rss_growth_KiB"] = static_cast<double>(rssGrowth);
}

// Every thumbnail on screen shows its own picture, not the placeholder.
bool picturesShown(const velora::app::PbThumbsView& thumbs) {
    for (const auto& thumb : thumbs.thumbViews()) {
        const UIImageRef& image = thumb->thumbImage();
        if (!image || image->CGImage().pixelWidth() != kThumbnailSide) return false;
    }
    return true;
}

// The cache reads the disk on a thread of its own; a thumbnail takes a
// picture it was told of a moment later, on the driver's clock.
bool waitForPictures(UIDriver& driver, const velora::app::PbThumbsView& thumbs, long& waits) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!picturesShown(thumbs)) {
        ++waits;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        driver.settle();
        driver.advance(std::chrono::duration<double>(velora::app::PbThumbView::kDelayedImageTime).count());
    }
    return true;
}

void BM_PhotoGrid(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TempDirectory folder;
    {
        velora::app::CiImageCache filling(folder / "ImageCache");
        for (int i = 0; i < count; ++i) filling.storeImage(thumbnail(i), thumbnailAddress(i), true);
        filling.waitForWrites();
    }
    // A cache that starts empty in memory, as after a restart.
    velora::app::CiImageCache cache(folder / "ImageCache");
    auto manager = velora::app::CiWebImageManager::create(cache);

    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    UIDriver driver;
    auto grid = std::make_shared<Grid>();
    grid->setImageManager(manager.get());
    driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(grid));
    driver.settle();
    grid->setDataSource(velora::app::CiWebImageDataSource::initWithArr(
        photoList(count), velora::app::CiWebImageDataSource::kPhotoType, manager.get()));
    grid->reloadThumbs();
    auto& thumbs = *grid->scrollView();
    thumbs.layoutIfNeeded();

    long waits = 0;
    scrollTopToBottom(state, thumbs, [&] { return waitForPictures(driver, thumbs, waits); });
    state.counters["waits_for_pictures"] = static_cast<double>(waits);
    state.counters["thumb_views"] = static_cast<double>(thumbs.thumbViews().size() + thumbs.reusableCount());
    driver.keyWindow()->setRootViewController(nullptr);
}

// The peer: rows of five image views.
class RowsOfFive : public UITableViewDataSource {
public:
    explicit RowsOfFive(int rows) : rows_(rows) {
        for (int index = 0; index < kDistinctPictures; ++index) pictures_.push_back(thumbnail(index));
    }
    int made = 0;

    int tableViewNumberOfRowsInSection(UITableView&, int) override { return rows_; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                     const NSIndexPath& indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("five");
        if (!cell) cell = madeCell();
        int column = 0;
        for (const auto& view : cell->contentView()->subviews()) {
            // The cell's own labels live in its content view too.
            const auto image = std::dynamic_pointer_cast<UIImageView>(view);
            if (!image) continue;
            image->setImage(pictures_[static_cast<std::size_t>(indexPath.row() * kPerRow + column++) % pictures_.size()]);
        }
        return cell;
    }

private:
    std::shared_ptr<UITableViewCell> madeCell() {
        ++made;
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "five");
        for (int column = 0; column < kPerRow; ++column) {
            auto image = std::make_shared<UIImageView>(CGRect{{11 + column * 161.0, 11}, {130, 130}});
            cell->contentView()->addSubview(image);
        }
        return cell;
    }

    int rows_;
    std::vector<UIImageRef> pictures_;
};

void BM_TableOfFive(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    UIDriver driver;
    auto source = std::make_shared<RowsOfFive>(count / kPerRow);
    auto table = std::make_shared<UITableView>(CGRect{{0, 78}, {818, kScreenful}});
    table->setRowHeight(161);
    table->setDataSource(source);
    driver.keyWindow()->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();

    scrollTopToBottom(state, *table, [] { return true; });
    state.counters["cells_made"] = source->made;
    table->removeFromSuperview();
}

BENCHMARK(BM_PhotoGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TableOfFive)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
