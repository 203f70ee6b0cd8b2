/*
 * Makes pictures from colour functions, reads their pixels back and measures how far two pictures
 * are apart. Bitmaps hold premultiplied words while tests speak in straight components, so make
 * converts on the way in and pixelAt on the way out. The comparisons build on pixelAt or on the
 * values it returns.
 */
#include "support/graphics/TestPictures.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>

namespace velora::testsupport {

std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
    return out << "rgba(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

Rgba TestPictures::opaque(std::uint32_t rgb) {
    return {static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff), static_cast<int>(rgb & 0xff), 255};
}

Rgba TestPictures::pixelAt(const Image& image, int x, int y) {
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(image.bitmap().surface());
    const std::uint32_t word = image.bitmap().pixel(x, y);
    const int alpha = static_cast<int>(word >> 24);
    const auto straight = [alpha](std::uint32_t value) {
        // Undoes the premultiplication, rounding to nearest: a stored 64 under alpha 128 gives (64
        // * 255 + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero, so
        // it gives 0.
        return alpha == 0 ? 0 : static_cast<int>((value * 255 + alpha / 2) / alpha);
    };
    return {straight((word >> 16) & 0xff), straight((word >> 8) & 0xff), straight(word & 0xff), alpha};
}

bool TestPictures::near(const Rgba& actual, const Rgba& expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

Image TestPictures::make(int width, int height, const std::function<Rgba(int x, int y)>& colour) {
    auto bitmap = Bitmap::create(width, height);
    bool hasAlpha = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            // A single pixel that is not fully opaque marks the whole picture as having alpha.
            hasAlpha = hasAlpha || c.a != 255;
            // The casts keep the low eight bits, so components must lie in 0 to 255; 256 would
            // become 0.
            bitmap->row(y)[x] = premultipliedPixel(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                                   static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.a));
        }
    }
    // The rows were written behind the surface's back, so it has to be told before it is used.
    bitmap->markDirty();
    return Image(std::move(bitmap), 1.0, ImageOrientation::Up, hasAlpha);
}

Image TestPictures::photoLike(int width, int height) {
    return make(width, height, [width, height](int x, int y) {
        const double u = static_cast<double>(x) / width;
        const double v = static_cast<double>(y) / height;
        // Distances are in fractions of the picture, so the disc is an ellipse unless the picture
        // is square: at 200 by 100 it reaches 40 pixels sideways and 20 up and down from (120,
        // 40).
        const bool disc = std::hypot(u - 0.6, v - 0.4) < 0.2;
        const int r = disc ? 230 : static_cast<int>(40 + 150 * u);
        const int g = disc ? 190 : static_cast<int>(90 + 100 * v);
        const int b = static_cast<int>(120 + 60 * std::sin(6 * u + 3 * v));
        return Rgba{r, g, b, 255};
    });
}

// Averages the squared error over red, green and blue, leaving alpha out. The size comes from the
// first picture, so the second must be at least as large. If every component is off by 5, the mean
// is 25 and the result about 34.2 dB.
double TestPictures::psnr(const Image& a, const Image& b) {
    double squares = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Rgba p = pixelAt(a, x, y);
            const Rgba q = pixelAt(b, x, y);
            squares += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
        }
    }
    const double mean = squares / (3.0 * a.pixelWidth() * a.pixelHeight());
    // Identical pictures would divide by zero, so they get a fixed 99.
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

std::filesystem::path TestPictures::dataFolder() {
    return std::filesystem::path(VELORA_TESTS_DIR) / "platform" / "graphics" / "data";
}

Bytes TestPictures::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TestPictures::writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace velora::testsupport
