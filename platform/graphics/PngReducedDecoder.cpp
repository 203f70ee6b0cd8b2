/*
 * Decodes a non-interlaced PNG straight into a smaller bitmap, holding one stored row at a time
 * instead of the full picture. header reads the size from fixed offsets, decode checks it and sets
 * up libpng, and readRows feeds each row to BoxAverage, which writes a result row once its last
 * stored row is in. An error inside libpng goes through failed, which jumps back into readRows,
 * and decode then frees the libpng structures on the one path shared by success and failure.
 */
#include "platform/graphics/PngReducedDecoder.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/graphics/ImageError.h"
#include "platform/graphics/PngCodec.h"

namespace velora::platform::graphics {
namespace {

static_assert(std::endian::native == std::endian::little, "BGRA bytes match Cairo's ARGB32 only on little-endian machines");

constexpr std::size_t kChannels = 4;
// The signature takes 8 bytes and the chunk length 4, so the tag starts at 12.
constexpr std::size_t kIhdrTag = 12;
// The end of the IHDR data: 8 + 4 + 4 + 13 bytes. Its last byte, at 28, is the interlace method.
constexpr std::size_t kHeaderEnd = 29;

std::uint32_t bigEndian32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compared with what is left rather than by adding to offset, which could overflow. offset
    // never passes the size, so the subtraction cannot wrap. png_error does not return.
    if (length > reader->bytes.size() - reader->offset) png_error(png, "truncated");
    std::memcpy(out, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in readRows.
void failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warned(png_structp, png_const_charp) {}

// Sums the premultiplied pixels of the stored rows that one row of the
// result covers, and writes their averages once the last of them is in.
struct BoxAverage {
    Bitmap& out;
    int storedWidth;
    int storedHeight;
    // One stored row as straight BGRA bytes, filled by libpng before each add.
    std::vector<std::uint8_t> row;
    std::vector<std::uint64_t> sums;
    std::vector<int> columnOf;
    // How many stored columns fall into each result column. decode refuses to enlarge, so each
    // count is at least 1 and emit never divides by zero.
    std::vector<std::uint64_t> columnWidth;
    std::uint64_t rowsSummed = 0;

    BoxAverage(Bitmap& bitmap, int width, int height)
        : out(bitmap),
          storedWidth(width),
          storedHeight(height),
          row(static_cast<std::size_t>(width) * kChannels),
          sums(static_cast<std::size_t>(bitmap.width()) * kChannels),
          columnOf(static_cast<std::size_t>(width)),
          columnWidth(static_cast<std::size_t>(bitmap.width())) {
        for (int x = 0; x < width; ++x) {
            // Ten stored columns into four go 0-2, 3-4, 5-7 and 8-9, giving widths 3, 2, 3 and 2.
            // The product is taken in 64 bits because it can exceed an int.
            columnOf[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * bitmap.width() / width);
            ++columnWidth[static_cast<std::size_t>(columnOf[static_cast<std::size_t>(x)])];
        }
    }

    int targetRow(int y) const { return static_cast<int>(std::int64_t{y} * out.height() / storedHeight); }

    void add(int y) {
        for (std::size_t x = 0; x < columnOf.size(); ++x) {
            const std::uint8_t* pixel = &row[x * kChannels];
            std::uint64_t* sum = &sums[static_cast<std::size_t>(columnOf[x]) * kChannels];
            const std::uint32_t alpha = pixel[3];
            // Colours are weighted by alpha before summing, so the hidden colour of a transparent
            // pixel does not tint its neighbours: 200 at alpha 128 adds 100.
            for (std::size_t c = 0; c < 3; ++c) sum[c] += alpha == 255 ? pixel[c] : (pixel[c] * alpha + 127) / 255;
            sum[3] += alpha;
        }
        ++rowsSummed;
        // The box is complete when the next stored row belongs to another result row, or when
        // there is no next row.
        if (y + 1 == storedHeight || targetRow(y + 1) != targetRow(y)) emit(targetRow(y));
    }

    void emit(int y) {
        std::uint32_t* words = out.row(y);
        for (std::size_t x = 0; x < columnWidth.size(); ++x) {
            const std::uint64_t count = columnWidth[x] * rowsSummed;
            std::uint64_t* sum = &sums[x * kChannels];
            std::uint32_t word = 0;
            for (std::size_t c = 0; c < kChannels; ++c) {
                // Averages with rounding to nearest, so a sum of 10 over 4 pixels gives 3. Blue
                // lands in the lowest byte and alpha in the highest, as Cairo's word needs. The
                // sums are cleared on the way for the next box.
                word |= static_cast<std::uint32_t>((sum[c] + count / 2) / count) << (8 * c);
                sum[c] = 0;
            }
            words[x] = word;
        }
        rowsSummed = 0;
    }
};

// libpng reports an error by a long jump back here, past no C++ object of
// this frame.
bool readRows(png_structp png, png_infop info, BoxAverage& average, bool& hasAlpha) {
    // Returns non-zero when failed jumps here. The buffers belong to decode's frame, so they are
    // still destroyed normally.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    // The buffers were sized from header's values, so libpng must agree with them. Interlaced rows
    // arrive in several passes, while add takes each row once, in order.
    if (png_get_image_width(png, info) != static_cast<png_uint_32>(average.storedWidth) ||
        png_get_image_height(png, info) != static_cast<png_uint_32>(average.storedHeight) ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        return false;
    }
    // Asked before png_read_update_info, after which the colour type would show the alpha channel
    // added below for opaque pictures too.
    hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Fills in opaque alpha only where the picture has none; together these steps bring all colour
    // types to 8-bit BGRA.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // png_read_row writes this many bytes, so any other size would not fit the row buffer.
    if (png_get_rowbytes(png, info) != average.row.size()) return false;
    for (int y = 0; y < average.storedHeight; ++y) {
        png_read_row(png, average.row.data(), nullptr);
        average.add(y);
    }
    return true;
}

}  // namespace

std::optional<PngReducedDecoder::Header> PngReducedDecoder::header(std::span<const std::uint8_t> bytes) {
    if (!PngCodec::matches(bytes) || bytes.size() < kHeaderEnd) return std::nullopt;
    if (std::memcmp(bytes.data() + kIhdrTag, "IHDR", 4) != 0) return std::nullopt;
    const std::uint32_t width = bigEndian32(bytes.data() + 16);
    const std::uint32_t height = bigEndian32(bytes.data() + 20);
    // Sizes above 0x7fffffff would not fit the int fields of Header.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return std::nullopt;
    return Header{static_cast<int>(width), static_cast<int>(height), bytes[28] != 0};
}

ImageResult PngReducedDecoder::decode(std::span<const std::uint8_t> bytes, int width, int height,
                                      const ImageLimits& limits) {
    const std::optional<Header> stored = header(bytes);
    if (!stored || stored->interlaced) return ImageResult::failure(ImageError::kCorruptData, "PNG: no plain header");
    // The stored size is checked, not the reduced one, since every stored row still has to be
    // decoded.
    if (!limits.allows(stored->width, stored->height)) {
        return ImageResult::failure(ImageError::kTooLarge, "PNG: the picture is larger than allowed");
    }
    if (width < 1 || height < 1 || width > stored->width || height > stored->height) {
        return ImageResult::failure(ImageError::kTooLarge, "PNG: a reduction cannot enlarge");
    }
    auto bitmap = Bitmap::create(width, height);
    if (!bitmap) return ImageResult::failure(ImageError::kTooLarge, "PNG: no memory for the picture");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    MemoryReader reader{bytes};
    BoxAverage average(*bitmap, stored->width, stored->height);
    bool hasAlpha = false;
    bool read = false;
    if (info) {
        png_set_read_fn(png, &reader, readFromMemory);
        read = readRows(png, info, average, hasAlpha);
    }
    // Also reached when only the info structure could not be made, so png is still freed.
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (!read) return ImageResult::failure(ImageError::kCorruptData, "PNG: damaged or truncated");
    bitmap->markDirty();
    // By the longer side, as the other decoders keep it exact in points.
    const double reduction = static_cast<double>(std::max(width, height)) / std::max(stored->width, stored->height);
    return {Image(std::move(bitmap), reduction, ImageOrientation::Up, hasAlpha), nullptr};
}

}  // namespace velora::platform::graphics
