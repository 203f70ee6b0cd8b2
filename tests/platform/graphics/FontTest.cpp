/*
 * Checks that system fonts come from the pinned family, that their metrics grow with the point
 * size, and that the font configuration names a pinned face and includes no other configuration.
 */
#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include "platform/graphics/PinnedFonts.h"

namespace velora::platform::graphics {
namespace {

TEST(FontTest, SystemFontsUseThePinnedFamilyAndScaleTheirMetrics) {
    const Font font = Font::systemFont(14);
    EXPECT_EQ(font.familyName(), "Noto Sans CJK SC");
    EXPECT_EQ(Font::boldSystemFont(12).pointSize(), 12);
    EXPECT_TRUE(Font::boldSystemFont(12).isBold());
    // The line height is the ascender minus the negative descender: 16.24 + 4.03 = 20.27 at 14
    // points, and twice that at 28.
    EXPECT_NEAR(font.ascender(), 16.24, 0.01);
    EXPECT_NEAR(font.descender(), -4.03, 0.01);
    EXPECT_NEAR(font.lineHeight(), 20.27, 0.01);
    EXPECT_NEAR(font.withSize(28).lineHeight(), 2 * font.lineHeight(), 0.01);
}

TEST(FontTest, OnlyThePinnedFacesAreSeen) {
    const std::string configuration = PinnedFonts::configuration();
    EXPECT_NE(configuration.find("NotoSansCJK-Regular.ttc"), std::string::npos);
    EXPECT_EQ(configuration.find("<include"), std::string::npos) << "no system configuration is read";
    EXPECT_TRUE(PinnedFonts::shared().available());
}

}  // namespace
}  // namespace velora::platform::graphics
