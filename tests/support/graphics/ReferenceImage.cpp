/*
 * Checks a rendering pixel by pixel against a stored PNG, or replaces that PNG when the
 * environment asks for it. A comparison writes the rendering to the temporary folder if pixels
 * differ, so that it can be looked at beside the reference.
 */
#include "support/graphics/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/graphics/TestPictures.h"
#include "platform/graphics/PngCodec.h"

namespace velora::testsupport {

std::filesystem::path ReferenceImage::beside(const std::string& testFolder, const std::string& name) {
    return std::filesystem::path(VELORA_TESTS_DIR) / testFolder / "data" / name;
}

void ReferenceImage::expectMatches(const Image& rendered, const std::filesystem::path& stored, int tolerance) {
    const std::string name = stored.filename().string();
    const char* rewrite = std::getenv("VELORA_REWRITE_REFERENCES");
    if (rewrite && std::string(rewrite) == "1") {
        // The folder must exist first, as opening a file for writing does not create it.
        std::filesystem::create_directories(stored.parent_path());
        TestPictures::writeFile(stored, *PngCodec::encode(rendered));
        ADD_FAILURE() << "rewrote the reference " << stored << "; look at it, then run again without "
                      << "VELORA_REWRITE_REFERENCES";
        return;
    }
    const ImageResult reference = PngCodec::decode(TestPictures::readFile(stored), {});
    // A fatal assertion leaves only this function; the calling test runs on.
    ASSERT_TRUE(reference) << "no reference " << stored << " (VELORA_REWRITE_REFERENCES=1 makes it)";
    const std::filesystem::path actual = std::filesystem::temp_directory_path() / ("actual-" + name);
    // The sizes must agree before the loops, which read both pictures at the same coordinates.
    ASSERT_EQ(reference.image->pixelWidth(), rendered.pixelWidth());
    ASSERT_EQ(reference.image->pixelHeight(), rendered.pixelHeight());
    int differing = 0;
    for (int y = 0; y < rendered.pixelHeight(); ++y) {
        for (int x = 0; x < rendered.pixelWidth(); ++x) {
            const Rgba expected = TestPictures::pixelAt(*reference.image, x, y);
            const Rgba got = TestPictures::pixelAt(rendered, x, y);
            // Colour is meaningless where a pixel is (nearly) transparent.
            const Rgba seen = got.a < 8 && expected.a < 8 ? expected : got;
            // With alphas 5 and 7 the pixel passes whatever its colours; with 5 and 9 all four
            // components are compared. The counter grows for each differing pixel, but only the
            // first one is reported, which keeps a wholly wrong picture from flooding the output.
            if (!TestPictures::near(seen, expected, tolerance) && differing++ == 0) {
                ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << got << " instead of "
                              << expected << "; the rendering is in " << actual;
            }
        }
    }
    if (differing > 0) TestPictures::writeFile(actual, *PngCodec::encode(rendered));
    EXPECT_EQ(differing, 0) << "pixels differing from " << stored;
}

}  // namespace velora::testsupport
