#include "platform/media/FramePicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace velora::platform::media {
namespace {

constexpr std::uint8_t kBlackLuma = 16;
constexpr std::uint8_t kWhiteLuma = 235;
constexpr std::uint8_t kGreyChroma = 128;

// A video frame, black on its left half and white on its right.
FramePtr halfWhiteFrame(int width, int height) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* luma = frame->data[0] + y * frame->linesize[0];
        std::memset(luma, kBlackLuma, width / 2);
        std::memset(luma + width / 2, kWhiteLuma, width - width / 2);
    }
    for (int plane = 1; plane < 3; ++plane) {
        std::memset(frame->data[plane], kGreyChroma, static_cast<std::size_t>(frame->linesize[plane]) * ((height + 1) / 2));
    }
    return frame;
}

bool near(std::uint32_t pixel, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 4) {
            return false;
        }
    }
    return true;
}

// The scaler writes past the end of a row for some widths (8 mod 16 on this
// machine): every residue converts whole, into rows of the picture's own
// stride. The overrun itself shows under the heap checks of the release run,
// from some thirty rows (a 40 x 30 clip broke the heap).
TEST(FramePictureTest, EveryWidthModuloSixteenConvertsWholeRows) {
    constexpr int kHeight = 30;
    for (int width = 32; width < 48; ++width) {
        SCOPED_TRACE(width);
        const auto bitmap = FramePicture::toBitmap(*halfWhiteFrame(width, kHeight));
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(bitmap->width(), width);
        ASSERT_EQ(bitmap->height(), kHeight);
        for (int y = 0; y < kHeight; ++y) {
            EXPECT_TRUE(near(bitmap->pixel(0, y), 0xFF000000)) << std::hex << bitmap->pixel(0, y);
            EXPECT_TRUE(near(bitmap->pixel(width / 2 - 2, y), 0xFF000000));
            EXPECT_TRUE(near(bitmap->pixel(width / 2 + 2, y), 0xFFFFFFFF));
            EXPECT_TRUE(near(bitmap->pixel(width - 1, y), 0xFFFFFFFF)) << std::hex << bitmap->pixel(width - 1, y);
        }
    }
}

}  // namespace
}  // namespace velora::platform::media
