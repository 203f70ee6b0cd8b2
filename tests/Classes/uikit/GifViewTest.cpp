/*
 * Encodes a small GIF in memory with giflib, writes it to a temporary folder and checks how the
 * view plays it. The playing test advances time around the frame changes, compares the layer's
 * contents with the known colours, and then follows who keeps the view alive. The failure test
 * feeds damaged, empty, oversized, foreign and absent files, which must all leave the view without
 * frames, contents or timer.
 */
#include "Classes/uikit/GifView.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// In the order of the palette indexes used by threeFrameGif, so entry i is the colour of frame i.
const Rgba kFrameColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

// Write callback for giflib: UserData is the pointer given to EGifOpen, and the return value must
// equal the length, as giflib takes a short count for a failed write.
int collect(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Three 4 × 4 frames, red, green and blue, each declaring 0.1 s.
Bytes threeFrameGif() {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, collect, &error);
    EGifSetGifVersion(gif, true);
    // giflib makes colour maps only in powers of two, so a fourth, unused entry fills up the three
    // colours.
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* palette = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 4, 4, 8, 0, palette);
    for (GifPixelType index = 0; index < 3; ++index) {
        // The delay counts hundredths of a second, so 10 is 0.1 s. The block has to be written
        // before the image descriptor it applies to.
        GraphicsControlBlock control{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block);
        EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
        std::vector<GifPixelType> line(4, index);
        for (int y = 0; y < 4; ++y) EGifPutLine(gif, line.data(), 4);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(palette);
    return out;
}

class GifViewTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    TempDirectory folder;

    std::string write(const std::string& name, const Bytes& bytes) {
        TestPictures::writeFile(folder.path() / name, bytes);
        return folder / name;
    }
    static Rgba shown(const GifView& view) {
        const auto& contents = view.layer().contents();
        return contents ? TestPictures::pixelAt(contents->CGImage(), 1, 1) : Rgba{};
    }
};

}  // namespace

TEST_F(GifViewTest, EveryFrameShowsHalfASecondRoundAndRound) {
    const std::string path = write("three.gif", threeFrameGif());
    auto view = GifView::initWithFrame({{0, 0}, {40, 40}}, path);
    EXPECT_EQ(view->count(), 3u);
    // Each round stops at 0.45 s, just short of the change, then adds the last 0.05 s. Four
    // changes over three frames also cover the wrap from blue back to red.
    std::vector<Rgba> seen{shown(*view)};
    for (int i = 0; i < 4; ++i) {
        driver.advance(0.45);
        EXPECT_EQ(shown(*view), seen.back()) << "still frame " << i;
        driver.advance(0.05);
        seen.push_back(shown(*view));
    }
    EXPECT_EQ(seen, (std::vector<Rgba>{kFrameColours[0], kFrameColours[1], kFrameColours[2], kFrameColours[0],
                                       kFrameColours[1]}));
    EXPECT_EQ(TestPictures::pixelAt(GifView::gifFirstFrame(path)->CGImage(), 2, 2), kFrameColours[0]);

    // Being added to a view goes on playing.
    auto overlay = std::make_shared<UIView>(CGRect{{0, 0}, {80, 80}});
    overlay->addSubview(view);
    auto timer = view->timer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isValid());
    std::weak_ptr<GifView> gone = view;
    view.reset();
    EXPECT_FALSE(gone.expired()) << "the frame timer holds the view";
    gone.lock()->removeFromSuperview();
    EXPECT_FALSE(timer->isValid());
    // Drops the test's own hold on the timer, so that nothing here keeps the view alive through
    // it.
    timer.reset();
    driver.advance(0.5);
    EXPECT_TRUE(gone.expired());
}

TEST_F(GifViewTest, UnreadableFilesShowNothingAndStartNoTimer) {
    const Bytes gif = threeFrameGif();
    Bytes hugeScreen = gif;
    // Bytes 6 to 9 of a GIF hold the screen's width and height, low byte first, so this declares
    // 65535 × 65535.
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xff;
    // A valid header for a 4 × 4 screen without a palette, followed directly by the trailer.
    const Bytes noFrames{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ';'};
    // Header, palette and control block take 13 + 12 + 8 = 33 bytes, so a cut at 40 falls inside
    // the first image descriptor.
    const std::string files[] = {
        write("truncated.gif", Bytes(gif.begin(), gif.begin() + 40)),
        write("empty.gif", noFrames),
        write("huge.gif", hugeScreen),
        write("picture.gif", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}),
        folder / "missing.gif",
    };
    for (const auto& path : files) {
        auto view = GifView::initWithFrame({{0, 0}, {40, 40}}, path);
        EXPECT_EQ(view->count(), 0u) << path;
        EXPECT_FALSE(view->timer()) << path;
        EXPECT_FALSE(view->layer().contents()) << path;
        EXPECT_FALSE(GifView::gifFirstFrame(path)) << path;
        // Without a timer holding it, the view must go as soon as the last pointer does.
        std::weak_ptr<GifView> gone = view;
        view.reset();
        EXPECT_TRUE(gone.expired()) << path;
    }
}
