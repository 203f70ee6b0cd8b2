#include "tools/screens/AccountScene.h"

#include <gtest/gtest.h>

#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

class AccountSceneTest : public testsupport::SceneTest {};

TEST_F(AccountSceneTest, SmsSignInRegistrationAndNewPasswordShowAsReviewed) {
    ASSERT_TRUE(AccountScene(*window, *clock).writeScreens(writer()));
    expectReviewedAndLaidOut({"sms-sign-in.png", "registration.png", "new-password.png"});

    const Image& form = pictures.at("sms-sign-in.png");
    const double scale = static_cast<double>(form.pixelWidth()) / 1024;
    const auto pixel = [&](const Image& picture, double x, double y) {
        return TestPictures::pixelAt(picture, static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // The number's white box under the field, the return label's blue under
    // the transparent button, and the code button, disabled while it counts.
    // The form lies below the status bar.
    const double top = 20;
    EXPECT_TRUE(TestPictures::near(pixel(form, 860, top + 338), pixel(form, 700, top + 350), 8));
    const auto label = pixel(form, 536, top + 242.5);
    EXPECT_GT(label.b, label.r + 60) << "the blue arrow of 返回账号登录";
    EXPECT_FALSE(TestPictures::near(pixel(form, 750, top + 395), pixel(form, 700, top + 350), 24));

    // The 320 x 460 sheets in the middle of the dimmed screen.
    const Image& registration = pictures.at("registration.png");
    EXPECT_FALSE(TestPictures::near(pixel(registration, 360, 400), pixel(registration, 340, 400), 24));
    EXPECT_TRUE(TestPictures::near(pixel(registration, 340, 400), pixel(registration, 690, 400), 4));
}

}  // namespace
}  // namespace velora::screens
