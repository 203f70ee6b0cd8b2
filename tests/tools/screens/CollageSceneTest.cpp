#include "tools/screens/CollageScene.h"

#include <gtest/gtest.h>

#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

// The editor's view begins right of the master column and its divider,
// under the status bar and the navigation bar.
constexpr double kEditorLeft = CollageScene::kMasterColumnWidth + 1;
constexpr double kEditorTop = 20 + 44;
constexpr double kCanvasX = kEditorLeft + 225;
constexpr double kCanvasY = kEditorTop + 90;

// At a point of the screen, whatever the picture's scale.
bool shows(const Image& picture, double x, double y, std::uint32_t colour, int tolerance = 24) {
    const double scale = picture.pixelWidth() / 1024.0;
    return TestPictures::near(TestPictures::pixelAt(picture, static_cast<int>(x * scale), static_cast<int>(y * scale)),
                              TestPictures::opaque(colour), tolerance);
}

class CollageSceneTest : public testsupport::SceneTest {};

TEST_F(CollageSceneTest, PicturesShowTheChosenPhotosAsReviewedAndPassTheLayoutCheck) {
    ASSERT_TRUE(CollageScene(*window, *clock).writeScreens(writer(testsupport::MeantClipping::markCollageScreens)));
    expectReviewedAndLaidOut({"collage-chooser.png", "collage-editor.png", "collage-save-panel.png", "collage-mid-swap.png"});
    const auto& colours = CollageScene::kPhotoColours;
    const Image& editor = pictures.at("collage-editor.png");
    // The canvas at (225, 90) in the editor's view: the frame's border over
    // the tiles, the second and third photos in layout 2's right column.
    EXPECT_TRUE(shows(editor, kCanvasX + 184 + 80, kCanvasY + 7 + 110, colours[1]));
    EXPECT_TRUE(shows(editor, kCanvasX + 184 + 80, kCanvasY + 238 + 110, colours[2]));
    EXPECT_TRUE(shows(editor, kCanvasX + 30, kCanvasY + 100, colours[0])) << "the zoomed tile";
    EXPECT_FALSE(shows(editor, kCanvasX + 3, kCanvasY + 100, colours[0], 60)) << "the frame's border";
    const Image& panel = pictures.at("collage-save-panel.png");
    EXPECT_FALSE(shows(panel, kCanvasX + 184 + 80, kCanvasY + 7 + 110, colours[1], 8)) << "dimmed";

    // The first tile's outline snapped onto the second tile's hit area (4
    // points round it) with the finger down: red at the area's left edge,
    // where the editor shows none; no photo has moved yet.
    const Image& swap = pictures.at("collage-mid-swap.png");
    const auto outlined = [](const Image& picture) {
        const double scale = picture.pixelWidth() / 1024.0;
        const testsupport::Rgba pixel = TestPictures::pixelAt(picture, static_cast<int>((kCanvasX + 184 - 3) * scale),
                                                 static_cast<int>((kCanvasY + 118) * scale));
        return pixel.r > 150 && pixel.g < 90 && pixel.b < 90;
    };
    EXPECT_TRUE(outlined(swap));
    EXPECT_FALSE(outlined(editor));
    EXPECT_TRUE(shows(swap, kCanvasX + 184 + 80, kCanvasY + 7 + 110, colours[1]));
    EXPECT_TRUE(shows(swap, kCanvasX + 30, kCanvasY + 100, colours[0]));
}

}  // namespace
}  // namespace velora::screens
