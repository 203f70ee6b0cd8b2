#include "tools/screens/ApplicationScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/shell/RootViewController.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using platform::ui::testing::LayoutCheck;
using testsupport::TestPictures;

// The screen's pixel under a point.
testsupport::Rgba at(const Image& picture, double x, double y) {
    const double scale = UIScreen::mainScreen().scale();
    return TestPictures::pixelAt(picture, static_cast<int>(x * scale), static_cast<int>(y * scale));
}

bool warm(const testsupport::Rgba& pixel) { return pixel.r > pixel.b + 10; }
bool green(const testsupport::Rgba& pixel) { return pixel.g > pixel.r + 60 && pixel.g > pixel.b + 60; }
int lightness(const testsupport::Rgba& pixel) { return pixel.r + pixel.g + pixel.b; }
int distance(const testsupport::Rgba& a, const testsupport::Rgba& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

std::string text(const testsupport::Rgba& pixel) {
    return "rgb(" + std::to_string(pixel.r) + ", " + std::to_string(pixel.g) + ", " + std::to_string(pixel.b) + ")";
}

// The pictures are of the whole screen: the 2G prompt stands beside the
// application's window, over it.
class ApplicationSceneTest : public testsupport::SceneTest {
protected:
    // Where the split view and the transfer row's cell stand on the screen
    // (under the status bar).
    CGPoint split;
    CGRect badgeCell;

    ApplicationScene::Writer screenWriter() {
        return [this](const std::string& name, UIView&) {
            LayoutCheck check;
            testsupport::MeantClipping::markApplicationScreens(check);
            findings[name] = LayoutCheck::describe(check.findings());
            const auto picture = ScreenSnapshot::image();
            if (!picture) return false;
            pictures.emplace(name, *picture);
            if (name == "application.png") {
                badgeCell = transferCellOnScreen();
                split = UIApplication::sharedApplication().keyWindow()->rootViewController()->view()->convertPointToView(
                    {0, 0}, nullptr);
            }
            return true;
        };
    }

    static CGRect transferCellOnScreen() {
        const auto& table = app::RootViewController::shareRootViewController()->tableView();
        const auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(app::RootViewController::kTransferRow, 0));
        return cell ? cell->convertRectToView(cell->bounds(), nullptr) : CGRect{};
    }
};

TEST_F(ApplicationSceneTest, PicturesShowTheSignedInApplicationAsReviewedAndPassTheLayoutCheck) {
    std::weak_ptr<app::RootViewController> masterList;
    {
        ApplicationScene scene(loopback, *clock);
        ASSERT_TRUE(scene.writeScreens(screenWriter()));
        masterList = app::RootViewController::shareRootViewController();
    }
    // Left alive, it would restore the transfers of the scenes that follow
    // when the network comes back.
    EXPECT_TRUE(masterList.expired()) << "the scene leaves the master list behind";
    expectReviewedAndLaidOut({"application.png", "application-offline.png", "application-2g.png",
                              "application-upload-menu.png", "application-transfers.png"});

    // Points of the split view, which stands under the status bar.
    const auto inSplit = [this](const Image& picture, double x, double y) { return at(picture, split.x + x, split.y + y); };
    for (const char* name : {"application.png", "application-offline.png"}) {
        SCOPED_TRACE(name);
        const Image& picture = pictures.at(name);
        // The header, warm, across the top of both columns (0, 0, 1024, 78);
        // the home screen under it is cool.
        for (const double x : {5.0, 512.0, 1019.0}) {
            for (const double y : {5.0, 72.0}) EXPECT_TRUE(warm(inSplit(picture, x, y))) << x << ", " << y << ": " << text(inSplit(picture, x, y));
        }
        EXPECT_FALSE(warm(inSplit(picture, 512, 200)));
        // The divider between the columns at x = 207, darker than both sides.
        const int divider = lightness(inSplit(picture, 207, 400));
        EXPECT_LT(divider + 60, lightness(inSplit(picture, 203, 400))) << text(inSplit(picture, 207, 400));
        EXPECT_LT(divider + 60, lightness(inSplit(picture, 212, 400))) << text(inSplit(picture, 212, 400));
        // The used-space bar (650, 57, 250, 20) filled to 35 %: to x = 737.5.
        for (const double x : {660.0, 700.0, 733.0}) EXPECT_TRUE(green(inSplit(picture, x, 67))) << x << ": " << text(inSplit(picture, x, 67));
        for (const double x : {742.0, 800.0, 880.0}) EXPECT_FALSE(green(inSplit(picture, x, 67))) << x << ": " << text(inSplit(picture, x, 67));
    }
    // Row 10's badge at (160, 0, 45, 30) of its cell, apart from the row under it.
    ASSERT_GT(badgeCell.size.width, 0);
    const Image& signedIn = pictures.at("application.png");
    const auto inCell = [&](double x, double y) { return at(signedIn, badgeCell.origin.x + x, badgeCell.origin.y + y); };
    EXPECT_GT(distance(inCell(165, 5), inCell(182, 40)), 90) << text(inCell(165, 5)) << " " << text(inCell(182, 40));
}

}  // namespace
}  // namespace velora::screens
