/*
 * Checks still frames taken from video clips that are generated for each test. The clips carry a
 * blue box in one corner of a red picture, so the corner in which blue turns up tells how the
 * frame was turned. All tests go through frameOf, which builds a new generator for a path, sets
 * whether the track's rotation is applied, and hands back the image or the error.
 */
#include "platform/media/AssetImageGenerator.h"

#include <gtest/gtest.h>

#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::media {
namespace {

using testsupport::AudioFixtures;
using testsupport::TempDirectory;

// Blue is the low byte and red is bits 16 to 23; green and alpha are ignored. The limits leave
// room for colours that are not exact, yet no pixel can pass both checks.
bool isBlue(std::uint32_t pixel) { return (pixel & 0xFF) > 200 && ((pixel >> 16) & 0xFF) < 60; }
bool isRed(std::uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 200 && (pixel & 0xFF) < 60; }

class AssetImageGeneratorTest : public ::testing::Test {
protected:
    std::optional<graphics::Image> frameOf(const std::string& path, bool transform, CMTime at, ErrorRef* error = nullptr,
                                          CMTime* actual = nullptr) {
        AssetImageGenerator generator(std::make_shared<URLAsset>(Url::fileURLWithPath(path)));
        generator.setAppliesPreferredTrackTransform(transform);
        return generator.copyCGImageAtTime(at, actual, error);
    }

    // The folder must be declared before the fixtures, which take its path while they are being
    // constructed.
    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
};

TEST_F(AssetImageGeneratorTest, FrameAtOneSecondIsTurnedAsTheTrackSays) {
    // Filmed 160 x 90 with the blue box top left, to be shown turned a quarter clockwise.
    const std::string clip = fixtures.videoClip("turned.mp4", 2.0, 160, 90, 90);
    CMTime actual;
    // 10 / 10 is one second. A quarter turn clockwise takes (x, y) to (89 - y, x), so the box's
    // (10, 10) lands at (79, 10).
    const auto upright = frameOf(clip, true, CMTimeMake(10, 10), nullptr, &actual);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->pixelWidth(), 90);
    EXPECT_EQ(upright->pixelHeight(), 160);
    EXPECT_TRUE(isBlue(upright->bitmap().pixel(80, 10)));  // the box is now top right
    EXPECT_TRUE(isRed(upright->bitmap().pixel(10, 10)));
    EXPECT_TRUE(isRed(upright->bitmap().pixel(80, 150)));
    EXPECT_NEAR(actual.seconds(), 1.0, 0.04);

    const auto stored = frameOf(clip, false, CMTimeMake(10, 10));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pixelWidth(), 160);
    EXPECT_EQ(stored->pixelHeight(), 90);
    EXPECT_TRUE(isBlue(stored->bitmap().pixel(10, 10)));
}

TEST_F(AssetImageGeneratorTest, TurnsAHalfAndThreeQuarters) {
    // A half turn keeps the 160 x 90 shape, so only the box can prove it: (10, 10) goes to (149,
    // 79).
    const auto half = frameOf(fixtures.videoClip("half.mp4", 1.0, 160, 90, 180), true, CMTimeMake(5, 10));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->pixelWidth(), 160);
    EXPECT_TRUE(isBlue(half->bitmap().pixel(150, 80)));  // bottom right
    const auto threeQuarters = frameOf(fixtures.videoClip("left.mp4", 1.0, 160, 90, 270), true, CMTimeMake(5, 10));
    ASSERT_TRUE(threeQuarters);
    EXPECT_EQ(threeQuarters->pixelWidth(), 90);
    EXPECT_TRUE(isBlue(threeQuarters->bitmap().pixel(10, 150)));  // bottom left
}

TEST_F(AssetImageGeneratorTest, ATimePastTheEndGivesTheLastFrameAndAudioGivesAnError) {
    // The clip lasts 0.5 seconds and the time asked for is 1.
    EXPECT_TRUE(frameOf(fixtures.videoClip("short.mp4", 0.5, 64, 48, 0), true, CMTimeMake(10, 10)));
    ErrorRef error;
    EXPECT_FALSE(frameOf(fixtures.ffmpegTone("sound.mp3", 1.0, {"-c:a", "libmp3lame"}), true, CMTimeMake(10, 10), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AssetImageGenerator::kErrorDecodeFailed);
    // The error still holds the decode failure from above, so the different code below shows that
    // it was replaced.
    EXPECT_FALSE(frameOf(fixtures.file("junk.mov", std::vector<std::uint8_t>(4000, 7)), true, CMTimeMake(10, 10), &error));
    EXPECT_EQ(error->code(), AssetImageGenerator::kErrorFileFormatNotRecognized);
}

}  // namespace
}  // namespace velora::platform::media
