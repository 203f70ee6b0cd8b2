#include "tools/screens/ShellPagesScene.h"

#include <gtest/gtest.h>

#include "Classes/photos/collage/MyScrollView.h"
#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

class ShellPagesSceneTest : public testsupport::SceneTest {};

TEST_F(ShellPagesSceneTest, TheShellsSmallPagesShowAsReviewed) {
    // The full-screen picture fills the screen with a larger picture, cut
    // where the user can move it into view.
    const auto markMeant = [](platform::ui::testing::LayoutCheck& check) {
        testsupport::MeantClipping::markFirstRunGuide(check);
        check.markMeantToClipWhere([](const UIView& view) { return dynamic_cast<const app::MyScrollView*>(&view); });
    };
    ASSERT_TRUE(ShellPagesScene(*window, *clock).writeScreens(writer(markMeant)));
    expectReviewedAndLaidOut({"guide-page-four.png", "feedback.png", "about.png", "apps-page.png", "big-picture.png"});
    // The indicator's dot 129 points along, over the fourth page dot
    // (447.5 + 3 × 43, 720 under the 20-point status bar); the first page
    // dot is grey.
    const Image& guide = pictures.at("guide-page-four.png");
    const double scale = static_cast<double>(guide.pixelWidth()) / 1024;
    const auto pixel = [&](double x, double y) {
        return TestPictures::pixelAt(guide, static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    EXPECT_TRUE(TestPictures::near(pixel(576.5, 740), TestPictures::opaque(0x0099E6), 8)) << pixel(576.5, 740);
    EXPECT_TRUE(TestPictures::near(pixel(447.5, 740), TestPictures::opaque(0xBFBFBF), 8)) << pixel(447.5, 740);
}

}  // namespace
}  // namespace velora::screens
