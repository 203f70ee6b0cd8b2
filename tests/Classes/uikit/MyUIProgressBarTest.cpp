#include "Classes/uikit/MyUIProgressBar.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// 200 × 20: c = 10, track radius 8, fill radius 6; the fill runs from x = 4.
constexpr CGRect kProgressBarFrame{{0, 0}, {200, 20}};
constexpr int kDone = 85;

bool filledAt(const Image& picture, int x, int y = 12) {
    return TestPictures::near(TestPictures::pixelAt(picture, x, y), {kDone, kDone, kDone, 255}, 2);
}

}  // namespace

TEST(MyUIProgressBar, FillCases) {
    auto bar = std::make_shared<MyUIProgressBar>(kProgressBarFrame);
    struct Case {
        float value;
        int insideX;   // -1: nothing filled
        int outsideX;
    };
    const Case cases[] = {
        {0, -1, 8},        // p ≤ 0: nothing
        {0.02f, 6, 12},    // p = 4 < r + 4: only the left cap, up to x = 10
        {0.5f, 99, 150},   // p = 100: along to x = 100, corner reaching x = 110
        {0.97f, 194, 197}, // p = 194 > w − r − 4: full, right corners at x = 196
    };
    for (const auto& c : cases) {
        bar->setCurrentValue(c.value);
        EXPECT_TRUE(bar->needsDisplay());
        const Image picture = ViewPicture::render(*bar);
        if (c.insideX >= 0) {
            EXPECT_TRUE(filledAt(picture, c.insideX)) << c.value;
        }
        EXPECT_FALSE(filledAt(picture, c.outsideX)) << c.value;
        EXPECT_FALSE(filledAt(picture, 1)) << "the track's own edge";
    }
    const Image track = ViewPicture::render(*bar);
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(track, 100, 16), {170, 170, 170, 255}, 2))
        << "lower half of the track in the remaining colour";
}
