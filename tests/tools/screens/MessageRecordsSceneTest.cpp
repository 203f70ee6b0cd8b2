/*
 * Writes the message record pages through the scene, compares them with the reviewed pictures and
 * checks their layout, then samples single pixels to prove that the picture overlay covers the
 * page.
 */
#include "tools/screens/MessageRecordsScene.h"

#include <gtest/gtest.h>

#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

// At a point of the navigation view, whatever the picture's scale.
testsupport::Rgba detailPixelAt(const Image& picture, double x, double y) {
    // Points become pixels by the ratio of widths: in a picture twice as wide as the frame, (404,
    // 208) is read at (808, 416).
    const double scale = picture.pixelWidth() / MessageRecordsScene::kDetailFrame.size.width;
    return TestPictures::pixelAt(picture, static_cast<int>(x * scale), static_cast<int>(y * scale));
}

class MessageRecordsSceneTest : public testsupport::SceneTest {};

TEST_F(MessageRecordsSceneTest, RecordPagesShowAsReviewedAndPassTheLayoutCheck) {
    ASSERT_TRUE(
        MessageRecordsScene(loopback, *window).writeScreens(writer(testsupport::MeantClipping::markMessageRecords)));
    expectReviewedAndLaidOut({"message-records.png", "message-records-picture.png", "message-records-select.png",
                              "instant-records.png"});
    // The picture overlay (0, 0, 818, 416) greys the page; the 48 x 36
    // picture stands at its centre (404, 208).
    const Image& overlay = pictures.at("message-records-picture.png");
    const auto centre = detailPixelAt(overlay, 404, 208);
    EXPECT_TRUE(centre.r > 180 && centre.g < 120) << "the first, red picture";
    // The 36-point-high picture spans 190 to 226, so y = 300 meets the overlay alone. The same
    // point without the overlay gives the value to compare with.
    const auto greyed = detailPixelAt(overlay, 404, 300);
    const auto plain = detailPixelAt(pictures.at("message-records.png"), 404, 300);
    EXPECT_LT(greyed.b, plain.b) << "under the overlay";
}

}  // namespace
}  // namespace velora::screens
