#include "tools/screens/SignInScene.h"

#include <gtest/gtest.h>

#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

class SignInSceneTest : public testsupport::SceneTest {
protected:
    // The picture's pixel at a point of the form (below the status bar).
    testsupport::Rgba pixel(const std::string& picture, double x, double y) {
        const Image& image = pictures.at(picture);
        const double scale = static_cast<double>(image.pixelWidth()) / 1024;
        return TestPictures::pixelAt(image, static_cast<int>(x * scale), static_cast<int>(y * scale));
    }
};

TEST_F(SignInSceneTest, TheFormAndThePictureCodePanelShowAsReviewed) {
    ASSERT_TRUE(SignInScene(*host).writeScreens(writer()));
    expectReviewedAndLaidOut({"sign-in.png", "sign-in-picture-code.png"});

    // The white input boxes under the two fields, the button face under "登录".
    const auto ground = pixel("sign-in.png", 560, 300);
    for (const auto& [x, y] : {std::pair{860.0, 325.0}, {860.0, 385.0}, {584.0, 450.0}}) {
        EXPECT_FALSE(TestPictures::near(pixel("sign-in.png", x, y), ground, 24)) << x << ", " << y;
    }
    // The panel (359, 140, 306, 214) stands undimmed on the dimmed form.
    const auto dimmed = pixel("sign-in-picture-code.png", 340, 200);
    EXPECT_FALSE(TestPictures::near(pixel("sign-in-picture-code.png", 370, 200), dimmed, 24));
    EXPECT_FALSE(TestPictures::near(pixel("sign-in.png", 340, 200), dimmed, 24));
    EXPECT_TRUE(TestPictures::near(pixel("sign-in-picture-code.png", 670, 200), dimmed, 24));
}

}  // namespace
}  // namespace velora::screens
