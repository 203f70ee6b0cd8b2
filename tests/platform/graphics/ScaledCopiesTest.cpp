/*
 * Checks a store of scaled bitmaps with a byte budget: copyOf returns the kept copy for a source,
 * turn and size, or calls the given function to make one. Maker counts those calls, which tells a
 * reused copy from a new one, and bytesHeld shows what was kept.
 */
#include "platform/graphics/ScaledCopies.h"

#include <gtest/gtest.h>

namespace velora::platform::graphics {
namespace {

std::shared_ptr<const Bitmap> bitmapOf(int width, int height) { return Bitmap::create(width, height); }

// Copies that count how often they were made.
class Maker {
public:
    std::shared_ptr<const Bitmap> copy(ScaledCopies& copies, const std::shared_ptr<const Bitmap>& source,
                                       int width, int height) {
        // The function captures by reference and so is valid only during this call; it runs only
        // when no kept copy fits.
        return copies.copyOf(source, ImageOrientation::Up, width, height, [&] {
            ++made;
            return bitmapOf(width, height);
        });
    }
    int made = 0;
};

TEST(ScaledCopiesTest, APictureDrawnAgainAtASizeItWasDrawnAtIsNotScaledAgain) {
    ScaledCopies copies(1024 * 1024);
    const auto source = bitmapOf(400, 300);
    Maker maker;
    const auto first = maker.copy(copies, source, 40, 30);
    EXPECT_EQ(maker.copy(copies, source, 40, 30), first);
    EXPECT_EQ(maker.made, 1);
    EXPECT_NE(maker.copy(copies, source, 80, 60), first) << "another size is another copy";
    // This call brings its own function and bypasses Maker, which is why the count below stays at
    // 2.
    EXPECT_NE(copies.copyOf(source, ImageOrientation::Left, 40, 30, [] { return bitmapOf(40, 30); }), first)
        << "another turn is another copy";
    EXPECT_EQ(maker.made, 2);
}

TEST(ScaledCopiesTest, PastTheBudgetTheCopyDrawnLongestAgoGoes) {
    // Four bytes a pixel make 40,000 bytes a copy, so the budget holds exactly two.
    const std::size_t oneCopy = 100 * 100 * 4;
    ScaledCopies copies(2 * oneCopy);
    const auto first = bitmapOf(400, 400), second = bitmapOf(400, 400), third = bitmapOf(400, 400);
    Maker maker;
    maker.copy(copies, first, 100, 100);
    maker.copy(copies, second, 100, 100);
    maker.copy(copies, first, 100, 100);  // now the second is the one drawn longest ago
    maker.copy(copies, third, 100, 100);
    EXPECT_EQ(maker.made, 3);
    EXPECT_EQ(copies.bytesHeld(), 2 * oneCopy);
    maker.copy(copies, first, 100, 100);
    EXPECT_EQ(maker.made, 3) << "the first stayed";
    // Making the second again pushes out the third, as the first was asked for more recently; the
    // total stays at two copies.
    maker.copy(copies, second, 100, 100);
    EXPECT_EQ(maker.made, 4) << "the second went";
    EXPECT_EQ(copies.bytesHeld(), 2 * oneCopy);
}

TEST(ScaledCopiesTest, ACopyLargerThanTheBudgetIsMadeButNotKept) {
    ScaledCopies copies(100);
    Maker maker;
    const auto source = bitmapOf(400, 400);
    EXPECT_NE(maker.copy(copies, source, 100, 100), nullptr);
    EXPECT_EQ(copies.bytesHeld(), 0u);
}

TEST(ScaledCopiesTest, APictureThatWentLeavesNoCopyForTheNextOne) {
    ScaledCopies copies(1024 * 1024);
    Maker maker;
    auto source = bitmapOf(400, 300);
    maker.copy(copies, source, 40, 30);
    // Drops the test's only reference to the source. A copy found by address alone could then be
    // returned for a different picture.
    source.reset();
    // The next picture may well get the same address.
    maker.copy(copies, bitmapOf(400, 300), 40, 30);
    EXPECT_EQ(maker.made, 2);
}

}  // namespace
}  // namespace velora::platform::graphics
