/*
 * Writes small animated GIFs with giflib and checks how GifSource counts, times and composes their
 * frames. writeGif turns a list of FrameSpec values into a stream in memory, and threeFrames is
 * the animation that several tests share. Composing depends on order: what a frame shows rests on
 * the frames before it and on how they were disposed of. Streams that are cut short, malformed or
 * too large must fail on opening, not later when a frame is asked for.
 */
#include "platform/graphics/GifSource.h"

#include <gif_lib.h>
#include <gtest/gtest.h>


#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageError.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

// One frame to write. Its rectangle may be smaller than the screen, and `index` is ignored when
// `interlaced` is set, because the row number then picks the colour.
struct FrameSpec {
    int left, top, width, height;
    std::uint8_t index;  // every pixel; 3 is transparent when `transparentCorner`
    bool transparentCorner;
    int delayHundredths;
    int disposal;
    bool interlaced;
};

// The write callback for giflib. UserData is the pointer given to EGifOpen, and returning the full
// length tells giflib that the write succeeded.
int appendToBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF89a stream written with giflib: palette red, green, blue, black; the
// NETSCAPE2.0 block with `loops`; one graphic control block per frame.
Bytes writeGif(int width, int height, const std::vector<FrameSpec>& frames, int loops) {
    Bytes out;
    int error = 0;
    // `gif` keeps a pointer to `out`, so `out` must stay alive and in place until EGifCloseFile.
    GifFileType* gif = EGifOpen(&out, appendToBytes, &error);
    // Has to come before the screen descriptor, because giflib writes the version together with it
    // at the head of the stream.
    EGifSetGifVersion(gif, true);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* palette = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, width, height, 8, 0, palette);
    const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // The count follows the sub-block number 1, low byte first; a count of 0 means repeating for
    // ever.
    const GifByteType loop[] = {1, static_cast<GifByteType>(loops & 0xff), static_cast<GifByteType>(loops >> 8)};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, sizeof netscape, netscape);
    EGifPutExtensionBlock(gif, sizeof loop, loop);
    EGifPutExtensionTrailer(gif);
    for (const FrameSpec& frame : frames) {
        // A control block applies to the image that follows it, so it is written ahead of the
        // image descriptor.
        GraphicsControlBlock control{frame.disposal, false, frame.delayHundredths,
                                     frame.transparentCorner ? 3 : NO_TRANSPARENT_COLOR};
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block);
        // Passing nullptr means no local palette, so the pixel indices refer to the four global
        // colours.
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr);
        std::vector<int> rows;
        if (frame.interlaced) {
            // giflib writes lines in the order it is given them, so the interlaced order is made
            // here. For 10 rows it is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = start[pass]; y < frame.height; y += step[pass]) rows.push_back(y);
            }
        } else {
            for (int y = 0; y < frame.height; ++y) rows.push_back(y);
        }
        for (int y : rows) {
            // Interlaced rows take colour y % 3, so neighbouring rows differ and a misplaced one
            // can show.
            std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width),
                                           frame.interlaced ? static_cast<GifPixelType>(y % 3) : frame.index);
            // Just the frame's own top left pixel becomes transparent, not the screen's.
            if (frame.transparentCorner && y == 0) line[0] = 3;
            EGifPutLine(gif, line.data(), frame.width);
        }
    }
    // Closing writes the end mark of the stream and frees `gif`. The palette is freed separately
    // because giflib made its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(palette);
    return out;
}

// Red over the whole 8 x 8 screen; then green, 4 x 4 at (2, 2) with a transparent corner, cleared
// once shown; then blue, 2 x 2 at (0, 0).
Bytes threeFrames() {
    return writeGif(8, 8,
                    {{0, 0, 8, 8, 0, false, 10, DISPOSE_DO_NOT, false},
                     {2, 2, 4, 4, 1, true, 25, DISPOSE_BACKGROUND, false},
                     {0, 0, 2, 2, 2, false, 50, DISPOSE_PREVIOUS, false}},
                    0);
}

TEST(GifSourceTest, CountsFramesWithTheirDelaysAndLoopCount) {
    auto source = GifSource::open(threeFrames());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->count(), 3u);
    EXPECT_DOUBLE_EQ(source->delayAtIndex(0), 0.1);
    EXPECT_DOUBLE_EQ(source->delayAtIndex(1), 0.25);
    EXPECT_DOUBLE_EQ(source->delayAtIndex(2), 0.5);
    // Index 3 is one past the end and gives a delay of 0 and, below, no image.
    EXPECT_EQ(source->delayAtIndex(3), 0);
    EXPECT_EQ(source->loopCount(), 0);
    EXPECT_EQ(source->size(), (CGSize{8, 8}));
    EXPECT_FALSE(source->imageAtIndex(3));
}

TEST(GifSourceTest, FramesAreComposedWithTransparencyAndDisposal) {
    auto source = GifSource::open(threeFrames());
    ASSERT_TRUE(source);
    const Image first = *source->imageAtIndex(0);
    EXPECT_FALSE(first.hasAlpha());
    EXPECT_EQ(TestPictures::pixelAt(first, 3, 3), kRed);

    const Image second = *source->imageAtIndex(1);
    EXPECT_EQ(TestPictures::pixelAt(second, 3, 3), kGreen);
    EXPECT_EQ(TestPictures::pixelAt(second, 2, 2), kRed) << "the transparent index shows the frame below";
    EXPECT_EQ(TestPictures::pixelAt(second, 7, 7), kRed);

    // Frame 1 covered columns and rows 2 to 5. Its disposal empties that square, so (3, 3) is
    // clear while (7, 7) keeps the red of frame 0.
    const Image third = *source->imageAtIndex(2);
    EXPECT_EQ(TestPictures::pixelAt(third, 0, 0), kBlue);
    EXPECT_EQ(TestPictures::pixelAt(third, 3, 3), kClear) << "frame 1 was put away to the background";
    EXPECT_EQ(TestPictures::pixelAt(third, 7, 7), kRed);
    EXPECT_TRUE(third.hasAlpha());

    EXPECT_EQ(TestPictures::pixelAt(*source->imageAtIndex(0), 3, 3), kRed) << "going back starts again";
    EXPECT_EQ(TestPictures::pixelAt(*source->imageAtIndex(2), 0, 0), kBlue);
}

TEST(GifSourceTest, InterlacedRowsLandInPlace) {
    // Row 4 comes third in the stream with index 4 % 3 = 1, green. Left in stream order it would
    // land on row 2, where blue is expected.
    auto source = GifSource::open(writeGif(1, 10, {{0, 0, 1, 10, 0, false, 0, DISPOSE_DO_NOT, true}}, 1));
    ASSERT_TRUE(source);
    const Image frame = *source->imageAtIndex(0);
    const Rgba byRow[] = {kRed, kGreen, kBlue};
    for (int y = 0; y < 10; ++y) EXPECT_EQ(TestPictures::pixelAt(frame, 0, y), byRow[y % 3]) << y;
    EXPECT_EQ(source->loopCount(), 1);
}

TEST(GifSourceTest, BrokenOrOversizedStreamsAreErrors) {
    const Bytes gif = threeFrames();
    ErrorRef error;
    // The 12 bytes cut off belong to the last frame's record and the end mark. The two frames
    // before it are whole, yet opening must fail.
    const Bytes truncated(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(gif.size() - 12));
    EXPECT_FALSE(GifSource::open(truncated, {}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ImageError::kCorruptData);

    const std::string garbage = "GIF89a\x08\x00\x08\x00\xf7\x00\x00 not really a palette";
    EXPECT_FALSE(GifSource::open(Bytes(garbage.begin(), garbage.end())));

    // Found by fuzzing: an image record giflib fails with an error it has no text for.
    const Bytes noText = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0a, 0x00, 0x11, 0x00, 0x80, 0x00, 0x00,
                          0xff, 0xff, 0x39, 0x61, 0x01, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00,
                          0x00, 0x2c, 0x20, 0x2c, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x39};
    // Cleared so that the error checked next can't be the one left by the earlier stream.
    error.reset();
    EXPECT_FALSE(GifSource::open(noText, {}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ImageError::kCorruptData);

    ImageLimits small;
    // Neither the screen nor any single frame is above 74 pixels. The frames' total is: 64 + 16 =
    // 80 at the second one.
    small.maxPixels = 64 + 10;  // the screen and the first frame, not the second
    error.reset();
    EXPECT_FALSE(GifSource::open(gif, small, &error));
    EXPECT_EQ(error->code(), ImageError::kTooLarge);
}

TEST(GifSourceTest, DecodingAGifGivesItsFirstFrame) {
    const ImageResult first = ImageDecoder::decode(threeFrames());
    ASSERT_TRUE(first);
    EXPECT_EQ(TestPictures::pixelAt(*first.image, 3, 3), kRed);
}

}  // namespace
}  // namespace velora::platform::graphics
