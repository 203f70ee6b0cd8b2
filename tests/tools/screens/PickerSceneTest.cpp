#include "tools/screens/PickerScene.h"

#include <gtest/gtest.h>

#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

class PickerSceneTest : public testsupport::SceneTest {};

TEST_F(PickerSceneTest, PickersShowTheLibraryAsReviewedAndPassTheLayoutCheck) {
    ASSERT_TRUE(PickerScene(*host).writeScreens(writer()));
    expectReviewedAndLaidOut({"album-list.png", "asset-grid.png", "album-refused.png", "upload-menu.png",
                              "movie-picker.png"});
    // The grid under the navigation bar (44): thumbnails at x = 4 + 79 i,
    // y 2 in their row; a marked one washed pale, an unmarked one its own
    // colour.
    const Image& grid = pictures.at("asset-grid.png");
    const double scale = static_cast<double>(grid.pixelWidth()) / 320;
    const auto pixel = [&](double x, double y) {
        return TestPictures::pixelAt(grid, static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    for (int i = 0; i < 4; ++i) {
        const auto centre = pixel(4 + 79 * i + 20, 44 + 2 + 20);
        const auto own = TestPictures::opaque(PickerScene::kTravelColours[i]);
        EXPECT_EQ(TestPictures::near(centre, own, 24), i != 0 && i != 2) << "thumbnail " << i;
    }
}

}  // namespace
}  // namespace velora::screens
