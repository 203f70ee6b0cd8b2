/*
 * Converts between PNG bytes and Cairo bitmaps with libpng's simplified png_image interface. PNG
 * stores straight colours while Cairo wants them premultiplied by alpha, so decode multiplies
 * after reading and encode divides before writing. Decoding reads the header, checks the limits,
 * takes the bitmap and only then reads pixels into it. Encoding asks libpng for the size first and
 * writes on a second call.
 */
#include "platform/graphics/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/graphics/ImageError.h"

namespace velora::platform::graphics {
namespace {

static_assert(std::endian::native == std::endian::little, "PNG_FORMAT_BGRA matches Cairo's ARGB32 only on little-endian machines");

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Straight (not premultiplied) RGB or RGBA bytes from Cairo's words.
Bytes straightPixels(const Bitmap& bitmap, bool withAlpha) {
    const std::size_t channels = withAlpha ? 4 : 3;
    Bytes out(static_cast<std::size_t>(bitmap.width()) * bitmap.height() * channels);
    std::uint8_t* cursor = out.data();
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t word = row[x];
            const std::uint32_t alpha = word >> 24;
            const auto straight = [alpha](std::uint32_t value) -> std::uint8_t {
                // A fully transparent pixel has no colour to recover, and dividing by its alpha
                // would be a division by zero.
                if (alpha == 0) return 0;
                // Undoes the multiplication, rounding to nearest: 64 at alpha 128 gives (16320 +
                // 64) / 128 = 128. The cap catches a colour greater than its alpha, such as 130 at
                // 128, which would give 259. At alpha 255 the value comes back unchanged.
                return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha));
            };
            *cursor++ = straight((word >> 16) & 0xff);
            *cursor++ = straight((word >> 8) & 0xff);
            *cursor++ = straight(word & 0xff);
            if (withAlpha) *cursor++ = static_cast<std::uint8_t>(alpha);
        }
    }
    return out;
}

void premultiplyInPlace(Bitmap& bitmap) {
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t word = row[x];
            const auto alpha = static_cast<std::uint8_t>(word >> 24);
            // Multiplying by full alpha changes nothing, so opaque pixels are left as read.
            if (alpha == 0xff) continue;
            row[x] = premultipliedPixel(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                                        static_cast<std::uint8_t>(word), alpha);
        }
    }
}

}  // namespace

bool PngCodec::matches(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

ImageResult PngCodec::decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        png_image_free(&png);
        // The message is an array inside png itself, so it can still be read after png_image_free.
        return ImageResult::failure(ImageError::kCorruptData, std::string("PNG: ") + png.message);
    }
    if (!limits.allows(png.width, png.height)) {
        png_image_free(&png);
        return ImageResult::failure(ImageError::kTooLarge, "PNG: the picture is larger than allowed");
    }
    // Taken before the format is overwritten below: PNG_FORMAT_BGRA carries the alpha flag itself
    // and would make an opaque picture count as having alpha.
    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    auto bitmap = Bitmap::create(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!bitmap) {
        png_image_free(&png);
        return ImageResult::failure(ImageError::kTooLarge, "PNG: no memory for the picture");
    }
    png.format = PNG_FORMAT_BGRA;
    // The rows go straight into the bitmap's memory. The stride counts components, which for this
    // 8-bit format is the same as bytes.
    if (!png_image_finish_read(&png, nullptr, bitmap->data(), bitmap->stride(), nullptr)) {
        png_image_free(&png);
        return ImageResult::failure(ImageError::kCorruptData, std::string("PNG: ") + png.message);
    }
    png_image_free(&png);
    premultiplyInPlace(*bitmap);
    // The pixels were written without Cairo's drawing calls, so the surface has to be told.
    bitmap->markDirty();
    return {Image(std::move(bitmap), 1.0, ImageOrientation::Up, hasAlpha), nullptr};
}

std::optional<Bytes> PngCodec::encode(const Image& image) {
    const Bitmap& bitmap = image.bitmap();
    // Finishes pending Cairo drawing before the pixel words are read directly.
    cairo_surface_flush(bitmap.surface());
    const Bytes pixels = straightPixels(bitmap, image.hasAlpha());

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(bitmap.width());
    png.height = static_cast<png_uint_32>(bitmap.height());
    png.format = image.hasAlpha() ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Without a buffer this call only works out the size. The row stride of 0 means tightly packed
    // rows, which is how straightPixels lays them out.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    Bytes out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    // The second call sets size to the bytes really written.
    out.resize(size);
    return out;
}

}  // namespace velora::platform::graphics
