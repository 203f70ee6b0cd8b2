/*
 * Checks that a colour text is read as three hexadecimal pairs, each divided by 255, in either
 * letter case and with alpha fixed at 1.
 */
#include "Classes/uikit/UIColorExtend.h"

#include <gtest/gtest.h>

#include <string>

using namespace velora::app;

TEST(UIColorExtend, ReadsThreeHexadecimalPairs) {
    struct Case {
        std::string text;
        int red, green, blue;
    };
    // In "0x12ab" the pair "0x" gives 0, 12 gives 18 and ab gives 171; "FFF" leaves a single F for
    // green, which reads as 15.
    const Case cases[] = {
        {"c2c2c2", 194, 194, 194}, {"ABCEE5", 171, 206, 229}, {"abcee5", 171, 206, 229}, {"66AEEC", 102, 174, 236},
        // Texts no caller passes: a pair that is missing or does not scan reads as 0.
        {"", 0, 0, 0},             {"12", 18, 0, 0},          {"zzzzzz", 0, 0, 0},       {"0x12ab", 0, 18, 171},
        {" 1 2 3", 1, 2, 3},       {"FFF", 255, 15, 0},
    };
    for (const auto& c : cases) {
        const UIColor color = UIColorExtend::getColor(c.text);
        EXPECT_FLOAT_EQ(color.red(), static_cast<float>(c.red / 255.0)) << c.text;
        EXPECT_FLOAT_EQ(color.green(), static_cast<float>(c.green / 255.0)) << c.text;
        EXPECT_FLOAT_EQ(color.blue(), static_cast<float>(c.blue / 255.0)) << c.text;
        EXPECT_EQ(color.alpha(), 1) << c.text;
    }
}
