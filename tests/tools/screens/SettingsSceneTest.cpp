#include "tools/screens/SettingsScene.h"

#include <gtest/gtest.h>

#include "Classes/session/core/AppContextManagement.h"
#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

class SettingsSceneTest : public testsupport::SceneTest {};

TEST_F(SettingsSceneTest, TheSheetShowsAsReviewedWithTheUsedShare) {
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    ASSERT_TRUE(SettingsScene(*window, *host, *clock).writeSettings(writer(&testsupport::MeantClipping::markSettingsSheet)));
    expectReviewedAndLaidOut({"settings.png"});
    // The bar, (37, 85, 470, 16) in the 540-point sheet centred at x 242
    // under its 64 points of status and navigation bar: filled up to three
    // quarters of its inner width, its track beyond.
    const Image& sheet = pictures.at("settings.png");
    const double scale = static_cast<double>(sheet.pixelWidth()) / 1024;
    const auto pixel = [&](double x, double y) {
        return TestPictures::pixelAt(sheet, static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    const double barY = 74 + 44 + 85 + 8;
    const double barX = 242 + 37;
    EXPECT_TRUE(TestPictures::near(pixel(barX + 100, barY), pixel(barX + 300, barY), 4));
    EXPECT_FALSE(TestPictures::near(pixel(barX + 300, barY), pixel(barX + 420, barY), 24));
    EXPECT_EQ(app::AppContextManagement::shareAppContextManagement().diskSize(), std::nullopt)
        << "the session's space is put back";
}

}  // namespace
}  // namespace velora::screens
