#include "tools/screens/CredentialsScene.h"

#include <gtest/gtest.h>

#include <utility>

#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

class CredentialsSceneTest : public testsupport::SceneTest {};

TEST_F(CredentialsSceneTest, NTLMFormShowsAsReviewedInItsFormSheet) {
    ASSERT_TRUE(CredentialsScene(*window).writeForm(writer()));
    expectReviewedAndLaidOut({"credentials-form.png"});
    // The 540 x 620 sheet, centred across and lifted to 20 below the top by
    // the keyboard (a window of its own, not drawn here), on the dimmed
    // screen; its bar is 44 high, with no prompt in landscape.
    const Image& form = pictures.at("credentials-form.png");
    const double scale = static_cast<double>(form.pixelWidth()) / 1024;
    const auto pixel = [&](double x, double y) {
        return TestPictures::pixelAt(form, static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    const auto dimmed = pixel(100, 400);
    for (const auto& [x, y] : {std::pair{241.0, 400.0}, {783.0, 400.0}, {512.0, 19.0}, {512.0, 641.0}}) {
        EXPECT_TRUE(TestPictures::near(pixel(x, y), dimmed, 4)) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{244.0, 400.0}, {780.0, 400.0}, {512.0, 638.0}}) {
        EXPECT_FALSE(TestPictures::near(pixel(x, y), dimmed, 24)) << x << ", " << y;
    }
    // The bar's gradient ends at 20 + 44, where the grouped table's pinstripes begin.
    EXPECT_FALSE(TestPictures::near(pixel(300, 62), pixel(300, 67), 8));
}

}  // namespace
}  // namespace velora::screens
