/*
 * Draws the compose screen, the friend picker and the repost screen, and holds them to their
 * reviewed pictures, their layout and their exact sizes.
 */
#include "tools/screens/TencentScene.h"

#include <gtest/gtest.h>

#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"

namespace velora::screens {
namespace {

class TencentSceneTest : public testsupport::SceneTest {};

TEST_F(TencentSceneTest, TheComposeScreenFriendPickerAndRepostAreTheReviewedPictures) {
    ASSERT_TRUE(TencentScene(*host, *clock).writeScreens(writer(testsupport::MeantClipping::markTencentCompose)));
    expectReviewedAndLaidOut({"tencent-compose.png", "tencent-friends.png", "tencent-repost.png"});
    // The compose screens are a sheet of their own size; the friend picker covers the screen.
    const std::pair<const char*, CGSize> sizes[] = {{"tencent-compose.png", app::TMBEngine::kComposeSheetSize},
                                                    {"tencent-repost.png", app::TMBEngine::kComposeSheetSize},
                                                    {"tencent-friends.png", {1024, 748}}};
    // No scale is applied, so these pictures must have one pixel a point: the friend picker is
    // exactly 1024 by 748 pixels, and both compose pictures match the engine's sheet size.
    for (const auto& [name, size] : sizes) {
        EXPECT_EQ(pictures.at(name).pixelWidth(), size.width) << name;
        EXPECT_EQ(pictures.at(name).pixelHeight(), size.height) << name;
    }
}

}  // namespace
}  // namespace velora::screens
