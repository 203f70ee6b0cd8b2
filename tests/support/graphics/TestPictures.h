#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Straight (not premultiplied) 8-bit components of one pixel.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);

// Pictures and measurements for the graphics tests.
class TestPictures {
public:
    static Rgba pixelAt(const Image& image, int x, int y);
    // An opaque colour given as 0xRRGGBB.
    static Rgba opaque(std::uint32_t rgb);
    // True when every component is within `tolerance` of the expected one.
    static bool near(const Rgba& actual, const Rgba& expected, int tolerance);
    // A picture whose pixel (x, y) is colour(x, y), in straight components.
    static Image make(int width, int height, const std::function<Rgba(int x, int y)>& colour);
    // Smooth gradients with a few hard edges, like a photo for a lossy codec.
    static Image photoLike(int width, int height);
    // Peak signal-to-noise ratio over the colour components, in dB.
    static double psnr(const Image& a, const Image& b);

    // tests/platform/graphics/data in the source tree.
    static std::filesystem::path dataFolder();
    static Bytes readFile(const std::filesystem::path& path);
    static void writeFile(const std::filesystem::path& path, const Bytes& bytes);
};

}  // namespace velora::testsupport
