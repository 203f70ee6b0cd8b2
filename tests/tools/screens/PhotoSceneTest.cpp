#include "tools/screens/PhotoScene.h"

#include <gtest/gtest.h>

#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

// The grid's cells: five columns on an 11-point gap, 161 points apart, the
// first row under the grid's top at 142 on the screen (under the bars).
constexpr int kColumns = 5;
constexpr double kGap = 11;
constexpr double kPitch = 161;
constexpr double kGridTop = 142;

bool showsColour(const Image& picture, double x, double y, std::uint32_t colour) {
    return TestPictures::near(TestPictures::pixelAt(picture, static_cast<int>(x), static_cast<int>(y)),
                              TestPictures::opaque(colour), 24);
}

class PhotoSceneTest : public testsupport::SceneTest {};

TEST_F(PhotoSceneTest, PicturesShowThePhotosAsReviewedAndPassTheLayoutCheck) {
    ASSERT_TRUE(PhotoScene(loopback, *window, *clock).writePhotoScreens(writer(testsupport::MeantClipping::markPhotoScreens)));
    expectReviewedAndLaidOut({"cloud-photos-empty.png", "cloud-photos.png", "cloud-photos-offline.png",
                              "cloud-photos-select.png", "photo-pager.png", "photo-pager-zoomed.png"});

    const Image& grid = pictures.at("cloud-photos.png");
    for (int i = 0; i < PhotoScene::kPhotoCount; ++i) {
        const double x = kGap + (i % kColumns) * kPitch + 75;
        const double y = kGridTop + kGap + (i / kColumns) * kPitch + 75;
        EXPECT_TRUE(showsColour(grid, x, y, PhotoScene::kPhotoColours[i])) << "photo " << i;
    }
    const Image& pager = pictures.at("photo-pager.png");
    EXPECT_TRUE(showsColour(pager, 512, 416, PhotoScene::kPhotoColours[2])) << "the third photo in the page's centre";
}

TEST_F(PhotoSceneTest, VideoPicturesShowTheClipsFramesAsReviewedAndPassTheLayoutCheck) {
    ASSERT_TRUE(PhotoScene(loopback, *window, *clock).writeVideoScreens(writer(testsupport::MeantClipping::markPhotoScreens)));
    expectReviewedAndLaidOut({"cloud-videos.png", "video-loading.png", "movie-player.png"});
    // The thumbnails are each clip's frame at one second, its blue half second.
    constexpr std::uint32_t kBlue = 0x1e88e5;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsColour(pictures.at("cloud-videos.png"), kGap + i * kPitch + 20, kGridTop + 20, kBlue)) << i;
    EXPECT_TRUE(showsColour(pictures.at("video-loading.png"), 394, 64 + 250, kBlue));
    // The player's first half second, red, fitted to the screen's height.
    EXPECT_TRUE(showsColour(pictures.at("movie-player.png"), 512, 400, 0xe53935));
}

}  // namespace
}  // namespace velora::screens
