/*
 * Decodes uncompressed Windows bitmaps into premultiplied ARGB pictures. readLayout turns the
 * headers into a Layout: size, row order, channel masks or palette, and where the pixels lie.
 * decode then checks the compression, the caller's limits and the length of the pixel data, in
 * that order, before it makes the Bitmap. Each pixel passes through pixelValue, which extracts the
 * raw number, and wordFor, which turns it into a colour. The helpers below readLayout do no bounds
 * checks on the data, so they may run only after those checks.
 */
#include "platform/graphics/BmpDecoder.h"

#include <bit>
#include <vector>

#include "platform/graphics/ImageError.h"

namespace velora::platform::graphics {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

std::uint32_t le16(const std::uint8_t* p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// One colour channel held under a bit mask, widened to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    // An empty mask leaves `maximum` at 0, which marks the channel as absent. Otherwise 0x7c00
    // gives shift 10 and maximum 31.
    explicit Channel(std::uint32_t bits = 0) : mask(bits) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        maximum = mask >> shift;
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (maximum == 0) return 0;
        // Half the maximum is added to round to the nearest: 16 out of 31 becomes (16 * 255 + 15)
        // / 31 = 132.
        return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
    }
};

// What the headers say about the stored pixels. The stride is that of the rows in the file, not of
// the Bitmap they are decoded into.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // positive; topDown tells the row order
    bool topDown = false;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    Channel red, green, blue, alpha;
    std::vector<std::uint32_t> palette;  // opaque words
    std::size_t pixelOffset = 0;
    std::size_t stride = 0;
};

ImageResult corrupt(const char* why) { return ImageResult::failure(ImageError::kCorruptData, std::string("BMP: ") + why); }

// Reads the headers into `layout`; returns an error text, or nullptr.
const char* readLayout(std::span<const std::uint8_t> bytes, Layout& layout) {
    // The 4 bytes after the file header hold the size of the next header, which has to be readable
    // before anything else can be judged.
    if (bytes.size() < kFileHeaderSize + 4) return "the headers are cut short";
    const std::uint8_t* header = bytes.data() + kFileHeaderSize;
    const std::uint32_t headerSize = le32(header);
    // Once this has passed, `headerSize` bytes are known to be present, and the fixed fields below
    // are read without further checks.
    if (headerSize < kCoreHeaderSize || headerSize > bytes.size() - kFileHeaderSize) return "the headers are cut short";
    layout.pixelOffset = le32(bytes.data() + 10);
    std::uint32_t paletteEntrySize = 4;
    std::size_t paletteOffset = kFileHeaderSize + headerSize;
    std::uint32_t colorsUsed = 0;
    // The 12-byte header has unsigned 16-bit sizes, no compression field and palette entries of 3
    // bytes; its rows always run bottom-up.
    if (headerSize == kCoreHeaderSize) {
        layout.width = le16(header + 4);
        layout.height = le16(header + 6);
        layout.bitsPerPixel = le16(header + 10);
        paletteEntrySize = 3;
    } else {
        if (headerSize < kInfoHeaderSize) return "unknown header";
        layout.width = static_cast<std::int32_t>(le32(header + 4));
        const auto height = static_cast<std::int32_t>(le32(header + 8));
        layout.topDown = height < 0;
        // Widened before the sign is changed, because the lowest 32-bit value, -2147483648, has no
        // positive counterpart in 32 bits.
        layout.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
        layout.bitsPerPixel = le16(header + 14);
        layout.compression = le32(header + 16);
        colorsUsed = le32(header + 32);
        if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
            const std::size_t maskBytes = layout.compression == kAlphaBitFields ? 16 : 12;
            const std::uint8_t* masks = header + kInfoHeaderSize;
            // After a 40-byte header the masks follow as a separate block and push the palette
            // back by 12 or 16 bytes. Longer headers contain the masks at the same place, so the
            // palette offset stays.
            if (headerSize == kInfoHeaderSize) {
                if (bytes.size() < paletteOffset + maskBytes) return "the colour masks are cut short";
                paletteOffset += maskBytes;
            } else if (headerSize < kInfoHeaderSize + maskBytes) {
                return "the colour masks are cut short";
            }
            layout.red = Channel(le32(masks));
            layout.green = Channel(le32(masks + 4));
            layout.blue = Channel(le32(masks + 8));
            // The fourth mask is read only where the compression kind or the header's length (56
            // bytes or more) says that it exists.
            if (maskBytes == 16 || headerSize >= kInfoHeaderSize + 16) layout.alpha = Channel(le32(masks + 12));
        }
    }
    if (layout.width <= 0 || layout.height == 0) return "the picture has no pixels";
    if (layout.compression != kRgb && layout.compression != kBitFields && layout.compression != kAlphaBitFields) {
        // The palette and the stride are not filled in on this path, so the caller has to test the
        // compression before it uses the layout.
        return nullptr;  // reported as unsupported by the caller
    }
    switch (layout.bitsPerPixel) {
        case 1: case 4: case 8: {
            // A count of 0 stands for the full table: 16 entries at 4 bits, 256 at 8.
            const std::uint32_t count = colorsUsed ? colorsUsed : 1u << layout.bitsPerPixel;
            if (count > 256) return "too many palette entries";
            if (paletteOffset + static_cast<std::size_t>(count) * paletteEntrySize > bytes.size()) {
                return "the palette is cut short";
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint8_t* entry = bytes.data() + paletteOffset + i * paletteEntrySize;
                // Entries are stored blue, green, red; a fourth byte, where there is one, is
                // ignored.
                layout.palette.push_back(0xff000000u | static_cast<std::uint32_t>(entry[2]) << 16 |
                                         static_cast<std::uint32_t>(entry[1]) << 8 | entry[0]);
            }
            break;
        }
        case 16:
            // Without masks, 16-bit pixels have 5 bits per colour and the top bit is unused. With
            // bit fields the masks read above stay in force.
            if (layout.compression == kRgb) {
                layout.red = Channel(0x7c00);
                layout.green = Channel(0x03e0);
                layout.blue = Channel(0x001f);
            }
            break;
        // No channels are needed: the three bytes already form the colour part of the word (see
        // wordFor).
        case 24:
            break;
        case 32:
            if (layout.compression == kRgb) {
                layout.red = Channel(0x00ff0000);
                layout.green = Channel(0x0000ff00);
                layout.blue = Channel(0x000000ff);
            }
            break;
        default:
            return "unsupported bit depth";
    }
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes for 9 used.
    layout.stride = static_cast<std::size_t>((layout.width * layout.bitsPerPixel + 31) / 32 * 4);
    return nullptr;
}

// Extracts the raw number of pixel `x`: a palette index up to 8 bits, packed colour above that.
// Below 8 bits the leftmost pixel sits in the highest bits, so at 1 bit pixel 10 is bit 5 of byte
// 1. Wider pixels are little-endian, which turns blue, green, red bytes into 0xRRGGBB.
std::uint32_t pixelValue(const std::uint8_t* row, std::int64_t x, std::uint32_t bits) {
    switch (bits) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xf;
        case 8: return row[x];
        case 16: return le16(row + x * 2);
        case 24: return row[x * 3] | static_cast<std::uint32_t>(row[x * 3 + 1]) << 8 |
                        static_cast<std::uint32_t>(row[x * 3 + 2]) << 16;
        default: return le32(row + x * 4);
    }
}

// Many writers put a mask for alpha yet leave every alpha value 0: such
// pictures are opaque.
bool anyAlpha(std::span<const std::uint8_t> bytes, const Layout& layout) {
    if (layout.alpha.maximum == 0) return false;
    // Stops at the first value that is not 0, so only a picture whose alpha is 0 throughout is
    // read to its end.
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = bytes.data() + layout.pixelOffset + y * layout.stride;
        for (std::int64_t x = 0; x < layout.width; ++x) {
            if (layout.alpha(pixelValue(row, x, layout.bitsPerPixel)) != 0) return true;
        }
    }
    return false;
}

std::uint32_t wordFor(std::uint32_t value, const Layout& layout, bool withAlpha) {
    // A file may declare fewer colours than its indexes can express; with 16 entries, index 200
    // gives opaque black instead of a read past the palette.
    if (layout.bitsPerPixel <= 8) return value < layout.palette.size() ? layout.palette[value] : 0xff000000u;
    if (layout.bitsPerPixel == 24) return 0xff000000u | value;
    return premultipliedPixel(layout.red(value), layout.green(value), layout.blue(value),
                              withAlpha ? layout.alpha(value) : 0xff);
}

}  // namespace

// Looks at the two signature bytes alone, so a match does not mean that decode will succeed.
bool BmpDecoder::matches(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

ImageResult BmpDecoder::decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    Layout layout;
    if (const char* problem = readLayout(bytes, layout)) return corrupt(problem);
    if (layout.compression != kRgb && layout.compression != kBitFields && layout.compression != kAlphaBitFields) {
        return ImageResult::failure(ImageError::kUnsupportedFormat, "BMP: compressed bitmaps are not supported");
    }
    // Tested before the data length and before any allocation, so a header claiming a huge size
    // costs no memory.
    if (!limits.allows(layout.width, layout.height)) {
        return ImageResult::failure(ImageError::kTooLarge, "BMP: the picture is larger than allowed");
    }
    // The first half keeps the unsigned subtraction in the second from wrapping below 0. Passing
    // both means that every row read below lies within `bytes`.
    if (layout.pixelOffset > bytes.size() || bytes.size() - layout.pixelOffset < layout.stride * layout.height) {
        return corrupt("the pixels are cut short");
    }
    auto bitmap = Bitmap::create(static_cast<int>(layout.width), static_cast<int>(layout.height));
    if (!bitmap) return ImageResult::failure(ImageError::kTooLarge, "BMP: no memory for the picture");
    // Decided once for the whole picture: if a single pixel has alpha, the others' values count as
    // well, and an alpha of 0 then means transparent.
    const bool withAlpha = anyAlpha(bytes, layout);
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* source = bytes.data() + layout.pixelOffset + y * layout.stride;
        // Rows are normally stored bottom first: with a height of 3, stored row 0 goes to target
        // row 2.
        std::uint32_t* target = bitmap->row(static_cast<int>(layout.topDown ? y : layout.height - 1 - y));
        for (std::int64_t x = 0; x < layout.width; ++x) {
            target[x] = wordFor(pixelValue(source, x, layout.bitsPerPixel), layout, withAlpha);
        }
    }
    // The pixels were written behind Cairo's back, so it has to be told before the surface is
    // drawn from.
    bitmap->markDirty();
    return {Image(std::move(bitmap), 1.0, ImageOrientation::Up, withAlpha), nullptr};
}

}  // namespace velora::platform::graphics
