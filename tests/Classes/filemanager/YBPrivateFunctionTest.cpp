/*
 * Checks two helpers of the file manager, one that shortens a text by cutting out its middle and
 * one that picks and loads an image variant. The text tests measure with the same font the helper
 * is given, so their limits are computed from real widths and not written down as numbers. The
 * image tests point the main bundle at a temporary folder and tell the variants apart by pixel
 * width.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/filemanager/NSStringYBPrivateFunction.h"
#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStringDrawing.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

const UIFont kFont = UIFont::systemFontOfSize(15);

CGFloat widthOf(const std::string& text) { return UIStringDrawing::sizeWithFont(text, kFont).width; }
// Constants in one file are initialised from top to bottom, so kFont must stay above this line.
const CGFloat kDots = widthOf("...");

std::optional<std::string> shortened(const std::optional<std::string>& text, CGFloat width) {
    return NSStringYBPrivateFunction::stringWithOutMiddleByLength(text, static_cast<float>(width), kFont);
}

// Works on UTF-16 units, where a character outside the BMP takes two: a high unit must be followed
// by a low one, and a low unit preceded by a high one.
bool hasLoneSurrogate(const std::string& text) {
    const std::u16string units = velora::platform::Text::toUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        if (high && (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)) return true;
        if (low && (i == 0 || units[i - 1] < 0xD800 || units[i - 1] > 0xDBFF)) return true;
    }
    return false;
}

}  // namespace

TEST(StringWithOutMiddle, KeepsShortensOrGivesNothing) {
    const std::string name = "一个很长很长的文件名称_final_version.docx";
    const std::string wide = "W";
    struct Case {
        std::optional<std::string> text;
        CGFloat width;
        std::optional<std::string> expected;
    };
    // A text is kept whole only if the width exceeds the text plus the dots. With W at exactly
    // that sum, each side gets half the width of W, no letter fits, and the dots alone remain. A
    // width below that of the dots gives nothing, as does a missing text.
    const Case cases[] = {
        {"a.txt", 200, "a.txt"},
        {name, widthOf(name) + kDots + 1, name},
        {"a.txt", kDots - 1, std::nullopt},
        {std::nullopt, 200, std::nullopt},
        {std::nullopt, kDots, std::nullopt},
        {wide, kDots + widthOf(wide), "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortened(c.text, c.width), c.expected) << c.text.value_or("(nil)") << " in " << c.width;
    }
}

TEST(StringWithOutMiddle, CutsTheMiddleToTheWidestHalvesBelowHalfTheRoom) {
    const std::string name = "一个很长很长的文件名称_final_version.docx";
    // The first width is the largest that still cuts; one point more keeps the whole name, as the
    // table above shows.
    for (const CGFloat width : {widthOf(name) + kDots, CGFloat{190}, CGFloat{90}}) {
        const auto result = shortened(name, width);
        ASSERT_TRUE(result);
        const auto cut = result->find("...");
        ASSERT_NE(cut, std::string::npos);
        const std::string prefix = result->substr(0, cut);
        const std::string suffix = result->substr(cut + 3);
        // The room left after the dots is shared equally, and each side must stay strictly below
        // its half.
        const CGFloat half = (width - kDots) / 2;
        EXPECT_TRUE(name.starts_with(prefix));
        EXPECT_TRUE(name.ends_with(suffix));
        EXPECT_LT(widthOf(prefix), half);
        EXPECT_LT(widthOf(suffix), half);
        // One more character on either side would not have been narrower.
        const std::u16string units = velora::platform::Text::toUtf16(name);
        // Lengths are counted in UTF-16 units. This name has no surrogate pairs, so one unit more
        // is one whole character more.
        const std::size_t prefixUnits = velora::platform::Text::utf16Length(prefix);
        const std::size_t suffixUnits = velora::platform::Text::utf16Length(suffix);
        EXPECT_GE(widthOf(velora::platform::Text::fromUtf16(units.substr(0, prefixUnits + 1))), half);
        EXPECT_GE(widthOf(velora::platform::Text::fromUtf16(units.substr(units.size() - suffixUnits - 1))), half);
    }
}

TEST(StringWithOutMiddle, NeverPartsASurrogatePair) {
    const std::string faces = "😀😁😂😃😄😅😆😇😈😉😊😋😌😍";
    // Starting just above the width of the dots guarantees a result, and steps of 7 move the cut
    // through many places in the row of faces.
    for (CGFloat width = kDots + 1; width < widthOf(faces); width += 7) {
        const auto result = shortened(faces, width);
        ASSERT_TRUE(result);
        EXPECT_FALSE(hasLoneSurrogate(*result)) << width;
    }
}

class ImageByNameTest : public ::testing::Test {
protected:
    TempDirectory folder;
    // Read before SetUp redirects the bundle. The bundle and the screen are shared by the whole
    // process, so TearDown has to put both back for later tests.
    std::string savedPath = ResourceBundle::mainBundle().resourcePath();

    void SetUp() override { ResourceBundle::mainBundle().setResourcePath(folder.path().string()); }
    void TearDown() override {
        ResourceBundle::mainBundle().setResourcePath(savedPath);
        UIScreen::mainScreen().setScale(1);
    }
    // The width serves as the mark of a file: it tells which variant was loaded.
    void writePicture(const std::string& file, int width) {
        const Image picture = TestPictures::make(width, 4, [](int, int) { return Rgba{0, 0, 255, 255}; });
        TestPictures::writeFile(folder.path() / file, *PngCodec::encode(picture));
    }
    // Zero stands for no image.
    CGFloat widthLoaded(const std::string& name) {
        const auto image = UIImageYBPrivateFunction::imageByName(name, "png");
        return image ? image->CGImage().pixelWidth() : 0;
    }
};

TEST_F(ImageByNameTest, FirstPathByTheHeightOfTheScreenMode) {
    const std::string base = folder.path().string();
    struct Case {
        std::optional<double> height;
        std::string path;
    };
    // Heights up to 480 take the plain file, up to 960 the @2x file, and anything above the
    // -568h@2x file. An unknown height counts as the lowest.
    const Case cases[] = {{std::nullopt, base + "/icon.png"}, {480, base + "/icon.png"},
                          {481, base + "/icon@2x.png"},      {960, base + "/icon@2x.png"},
                          {961, base + "/icon-568h@2x.png"}, {1536, base + "/icon-568h@2x.png"}};
    for (const auto& c : cases) {
        EXPECT_EQ(UIImageYBPrivateFunction::firstPathFor("icon", "png", c.height), c.path) << c.height.value_or(-1);
    }
}

TEST_F(ImageByNameTest, LoadsTheVariantThenThePlainFile) {
    writePicture("icon.png", 10);
    writePicture("icon@2x.png", 20);
    writePicture("icon-568h@2x.png", 30);
    writePicture("plain.png", 10);
    // The variant exists but cannot be decoded, so finding a file is not enough to stop the search
    // for the plain one.
    TestPictures::writeFile(folder.path() / "broken-568h@2x.png", Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    writePicture("broken.png", 10);

    EXPECT_EQ(widthLoaded("icon"), 20) << "768 pixels high at scale 1";
    UIScreen::mainScreen().setScale(2);
    // At scale 2 the 768 pixels become 1536, which is above 960, so the choice moves from @2x to
    // -568h@2x.
    EXPECT_EQ(widthLoaded("icon"), 30);
    EXPECT_EQ(widthLoaded("plain"), 10);
    EXPECT_EQ(widthLoaded("broken"), 10) << "a file that is not a picture falls back";
    EXPECT_EQ(widthLoaded("missing"), 0);
}
