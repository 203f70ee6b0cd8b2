/*
 * Shows the widget sheet on a test screen, saves the picture as a PNG, and decodes that file again
 * to compare its size and two pixels with expected colours. The checks read the decoded file, so
 * they cover drawing, writing and decoding together.
 */
#include "Classes/uikit/WidgetSheet.h"

#include <gtest/gtest.h>

#include "Classes/uikit/ColoredProgressView.h"
#include "Classes/uikit/UIColorExtend.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/ResourceBundle.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// Adding 0.5 before the cast rounds to the nearest step, where a plain cast would cut 103.99 down
// to 103. Alpha is set to 255 whatever the colour holds.
Rgba rgbaOf(const UIColor& color) {
    return {static_cast<int>(color.red() * 255 + 0.5), static_cast<int>(color.green() * 255 + 0.5),
            static_cast<int>(color.blue() * 255 + 0.5), 255};
}

}  // namespace

// Writes widget-sheet.png into the test's working folder, to be looked at.
TEST(WidgetSheet, RendersEveryWidgetToAPicture) {
    ScreenDriver driver;
    MeantClipping::markWidgets(driver.layoutCheck());
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    driver.show(WidgetSheet::create());
    driver.advance(0.5);
    ASSERT_TRUE(ScreenSnapshot::writePNG("widget-sheet.png"));
    const auto decoded = PngCodec::decode(TestPictures::readFile("widget-sheet.png"), {});
    // Stops the test here if decoding failed, because the next line dereferences the image.
    ASSERT_TRUE(decoded.image);
    const Image& sheet = *decoded.image;
    EXPECT_EQ(sheet.pixelWidth(), 1024);
    EXPECT_EQ(sheet.pixelHeight(), 768);
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(sheet, 30, 228), rgbaOf(UIColorExtend::getColor("0068D7")), 3))
        << "the used-space bar's done part";
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(sheet, 40, 406),
                                   rgbaOf(ColoredProgressView::defaultTintColor()), 3))
        << "the tinted bar at 30 %";
}
