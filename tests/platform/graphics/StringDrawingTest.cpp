/*
 * Pins the measuring and drawing of text to known numbers. The first tests call sizeWithFont with
 * and without a constraint and compare the sizes, so they need no canvas. The tests on the canvas
 * fixture draw one string each into a fresh bitmap and then read the pixels back, because where
 * the ink ends shows whether shrinking, truncation and alignment kept to the space given. Sizes
 * proven in the first test also explain the widths chosen for the later ones.
 */
#include "platform/graphics/StringDrawing.h"

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PinnedFonts.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::TestPictures;

// The numbers below are those of the pinned Noto Sans CJK SC; a different
// font version changes them, which is what they are here to notice.
TEST(StringDrawingTest, SingleLineSizesOfLatinAndChineseTextAreFixed) {
    // Another font would fail each row below with a puzzling size, so the test stops here with the
    // cause instead.
    ASSERT_TRUE(PinnedFonts::shared().available()) << "fonts-noto-cjk is not installed (scripts/setup)";
    struct Case {
        const char* text;
        Font font;
        CGSize size;
    };
    const Case cases[] = {
        {"Hello, world", Font::systemFont(14), {79, 21}},
        {"Hello, world", Font::boldSystemFont(14), {85, 21}},
        {"云存储", Font::systemFont(14), {42, 21}},
        {"...", Font::systemFont(14), {12, 21}},
        {"Velora 云端同步 2013", Font::systemFont(14), {135, 21}},
        {"照片备份", Font::systemFont(24), {96, 35}},
        {"", Font::systemFont(14), {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringDrawing::sizeWithFont(c.text, c.font), c.size) << c.text;
    }
}

TEST(StringDrawingTest, ConstrainedSizesWrapByWordOrCharacter) {
    const Font font = Font::systemFont(14);
    const std::string mixed = "今天天气很好，我们一起去公园散步吧。The quick brown fox jumps over the lazy dog.";
    EXPECT_EQ(StringDrawing::sizeWithFont(mixed, font, {100, 1000}, LineBreakMode::WordWrap), (CGSize{98, 122}));
    // The line is only 545 wide, so a limit of 807 leaves it whole, and the size returned is that
    // of the text and not of the constraint.
    EXPECT_EQ(StringDrawing::sizeWithFont(mixed, font, {807, 1000}, LineBreakMode::CharacterWrap),
              (CGSize{545, 21}));
    const std::string latin = "unbelievably long words wrap";
    const CGSize words = StringDrawing::sizeWithFont(latin, font, {70, 1000}, LineBreakMode::WordWrap);
    const CGSize characters = StringDrawing::sizeWithFont(latin, font, {70, 1000}, LineBreakMode::CharacterWrap);
    EXPECT_LE(words.width, 70);
    EXPECT_LE(characters.width, 70);
    EXPECT_GT(characters.width, words.width) << "character wrap fills lines further";
    // Two lines come to 41 and not to 2 x 21, so heights are not rounded line by line.
    EXPECT_EQ(StringDrawing::sizeWithFont(mixed, font, {100, 50}, LineBreakMode::WordWrap).height, 41)
        << "only the lines that fit";
    EXPECT_EQ(StringDrawing::sizeWithFont(mixed, font, {100, 5}, LineBreakMode::WordWrap).height, 21)
        << "at least one line";
}

TEST(StringDrawingTest, InvalidUtf8IsMeasuredNotRejected) {
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, "cd"
    // would become part of \xfe.
    const CGSize size = StringDrawing::sizeWithFont("ab\xff\xfe" "cd", Font::systemFont(14));
    EXPECT_GT(size.width, StringDrawing::sizeWithFont("abcd", Font::systemFont(14)).width);
}

class StringDrawingCanvasTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no ink is left over from another one.
    std::unique_ptr<BitmapContext> canvas = BitmapContext::create({300, 40});

    // The last column holding any ink, or -1.
    int lastInkedColumn() const {
        const Image image = *canvas->image();
        for (int x = image.pixelWidth() - 1; x >= 0; --x) {
            for (int y = 0; y < image.pixelHeight(); ++y) {
                if (TestPictures::pixelAt(image, x, y).a > 0) return x;
            }
        }
        return -1;
    }
};

TEST_F(StringDrawingCanvasTest, TooLongLineShrinksTowardsTheMinimumFontSize) {
    CGFloat actual = 0;
    const std::string text = "Velora 云端同步 2013";
    // At size 14 this text is 135 wide. Fitting it into 100 takes about 14 x 100 / 135 = 10.4,
    // just above the minimum of 10, so shrinking alone is enough. Drawing starts at x = 10, which
    // puts the right edge at 110.
    const CGSize drawn = StringDrawing::drawAtPoint(canvas->context(), text, {10, 5}, 100, Font::systemFont(14), 10,
                                                    &actual, LineBreakMode::TailTruncation,
                                                    BaselineAdjustment::AlignBaselines);
    EXPECT_LT(actual, 14);
    EXPECT_GE(actual, 10);
    EXPECT_LE(drawn.width, 100);
    EXPECT_LE(lastInkedColumn(), 110);
    EXPECT_GT(lastInkedColumn(), 100) << "the shrunk line still fills the width";
}

TEST_F(StringDrawingCanvasTest, LineAtItsMinimumSizeIsTruncatedWithinTheWidth) {
    CGFloat actual = 0;
    // Size and minimum are both 12, which leaves truncation as the only way to fit. The edge is 10
    // + 120 = 130.
    StringDrawing::drawAtPoint(canvas->context(), "Velora 云端同步 2013 Velora 云端同步 2013", {10, 5}, 120,
                               Font::systemFont(12), 12, &actual, LineBreakMode::TailTruncation,
                               BaselineAdjustment::AlignBaselines);
    EXPECT_EQ(actual, 12);
    EXPECT_LE(lastInkedColumn(), 130);
}

TEST_F(StringDrawingCanvasTest, AlignmentPlacesLinesInTheRectangle) {
    canvas->context().setFillColor(Color::black());
    StringDrawing::drawInRect(canvas->context(), "右对齐", {{0, 0}, {300, 40}}, Font::systemFont(14),
                              LineBreakMode::WordWrap, TextAlignment::Right);
    EXPECT_GE(lastInkedColumn(), 295);
    // Three characters of 14 take 42, so the line begins near 300 - 42 = 258 and column 250 stays
    // empty.
    EXPECT_LT(TestPictures::pixelAt(*canvas->image(), 250, 10).a, 1);
}

}  // namespace
}  // namespace velora::platform::graphics
