/*
 * Feeds a GIF held in memory to giflib through a read callback and collects its frames as palette
 * indices. After the logical screen is checked, StreamReader walks the records up to the trailer:
 * extensions set the loop count or the control values for the next image, and each image record
 * takes those values and becomes a frame. Frames are not composed here. The first error ends the
 * walk and discards the frames read so far.
 */
#include "platform/graphics/GifReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/graphics/ImageError.h"

namespace velora::platform::graphics {
namespace {

// The read position that giflib hands back through UserData on each callback.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

int readFromCursor(GifFileType* gif, GifByteType* out, int wanted) {
    auto* cursor = static_cast<Cursor*>(gif->UserData);
    // Near the end of the data fewer bytes than wanted are returned, which giflib treats as a
    // failed read. The offset never passes the size, so the subtraction cannot wrap.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 0)),
                                                    cursor->bytes.size() - cursor->offset);
    std::memcpy(out, cursor->bytes.data() + cursor->offset, count);
    cursor->offset += count;
    return static_cast<int>(count);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifClose>;

// giflib has no text for some of its codes.
ErrorRef damaged(int giflibError) {
    const char* text = GifErrorString(giflibError);
    return ImageError::make(ImageError::kCorruptData, std::string("GIF: ") + (text ? text : "damaged stream"));
}

// Packs colours as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 gives 0xffff8000. No map
// gives an empty palette, which readImage rejects.
std::vector<std::uint32_t> paletteOf(const ColorMapObject* map) {
    std::vector<std::uint32_t> palette;
    if (!map) return palette;
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        palette.push_back(0xff000000u | static_cast<std::uint32_t>(c.Red) << 16 |
                          static_cast<std::uint32_t>(c.Green) << 8 | c.Blue);
    }
    return palette;
}

// Rows of an interlaced image arrive in four passes.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9, so each row
    // appears once.
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
    }
    return order;
}

// Holds the state that outlives a single record: the control values waiting for an image and the
// number of indices taken so far. One reader serves one stream.
class StreamReader {
public:
    StreamReader(GifFileType* gif, const ImageLimits& limits) : gif_(gif), limits_(limits) {}

    // Returns an error, or nullptr once the trailer is reached.
    ErrorRef readAll(GifReader::Contents& contents) {
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return libraryError();
            if (type == TERMINATE_RECORD_TYPE) return nullptr;
            ErrorRef error;
            if (type == IMAGE_DESC_RECORD_TYPE) {
                error = readImage(contents);
            } else if (type == EXTENSION_RECORD_TYPE) {
                error = readExtension(contents);
            } else {
                return ImageError::make(ImageError::kCorruptData, "GIF: unknown record");
            }
            if (error) return error;
        }
    }

private:
    GifFileType* gif_;
    ImageLimits limits_;
    // Filled by a graphics control extension and used up by the next image. The initial values
    // describe an image without such an extension.
    GraphicsControlBlock pending_{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::int64_t indicesTaken_ = 0;

    ErrorRef libraryError() const { return damaged(gif_->Error); }

    ErrorRef readImage(GifReader::Contents& contents) {
        if (DGifGetImageDesc(gif_) == GIF_ERROR) return libraryError();
        const GifImageDesc& desc = gif_->Image;
        GifFrame frame;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        // Computed in 64 bits because both sides may be 65535, whose product of 4294836225 does
        // not fit an int. The running total is tested before the index buffer is allocated, so
        // many small frames cannot pass the limit together.
        const std::int64_t area = static_cast<std::int64_t>(frame.width) * frame.height;
        if (frame.width < 0 || frame.height < 0 || indicesTaken_ + area > limits_.maxPixels) {
            return ImageError::make(ImageError::kTooLarge, "GIF: the frames are larger than allowed");
        }
        indicesTaken_ += area;
        // A frame's own colour map takes precedence over the stream's global one.
        frame.palette = paletteOf(desc.ColorMap ? desc.ColorMap : gif_->SColorMap);
        if (frame.palette.empty()) return ImageError::make(ImageError::kCorruptData, "GIF: a frame has no palette");
        // An empty frame has no lines to decode, but its compressed blocks must still be consumed
        // or the next record would be read from the middle of them. The frame is kept, with no
        // indices.
        if (area == 0) {
            if (ErrorRef error = skipImageData()) return error;
        } else {
            frame.indices.resize(static_cast<std::size_t>(area));
            // Lines are decoded in stream order and each is written straight to its final row, so
            // the indices end up top to bottom even when interlaced.
            for (int y : rowOrder(frame.height, desc.Interlace)) {
                GifPixelType* line = frame.indices.data() + static_cast<std::size_t>(y) * frame.width;
                if (DGifGetLine(gif_, line, frame.width) == GIF_ERROR) return libraryError();
            }
        }
        // giflib's value for no transparent colour is -1, the same as kNoTransparency.
        frame.transparentIndex = pending_.TransparentColor;
        frame.disposal = pending_.DisposalMode == DISPOSE_BACKGROUND ? GifFrame::Disposal::RestoreBackground
                         : pending_.DisposalMode == DISPOSE_PREVIOUS ? GifFrame::Disposal::RestorePrevious
                                                                     : GifFrame::Disposal::Keep;
        // The delay is stored in hundredths of a second, so 10 becomes 0.1.
        frame.delaySeconds = pending_.DelayTime / 100.0;
        // Reset so that a later image without its own control extension does not inherit these
        // values.
        pending_ = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        contents.frames.push_back(std::move(frame));
        return nullptr;
    }

    ErrorRef skipImageData() {
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif_, &codeSize, &block) == GIF_ERROR) return libraryError();
        // giflib sets block to null at the zero-length block that ends the data.
        while (block) {
            if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) return libraryError();
        }
        return nullptr;
    }

    ErrorRef readExtension(GifReader::Contents& contents) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return libraryError();
        bool loopBlockNext = false;
        // block[0] is the length of the sub-block and its data starts at block[1]. A control block
        // that giflib rejects leaves pending_ as it was.
        if (block && code == GRAPHICS_EXT_FUNC_CODE) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) pending_ = control;
        } else if (block && code == APPLICATION_EXT_FUNC_CODE) {
            loopBlockNext = block[0] == 11 && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
        }
        // Runs to the terminator for every extension, including those that are ignored, so that
        // the stream stands at the next record.
        while (block) {
            if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return libraryError();
            // A loop sub-block holds the id 1 and then a little-endian count: 2C 01 gives 44 + 256
            // = 300. Clearing the flag makes the first match count.
            if (loopBlockNext && block && block[0] >= 3 && block[1] == 1) {
                contents.loopCount = block[2] | block[3] << 8;
                loopBlockNext = false;
            }
        }
        return nullptr;
    }
};

}  // namespace

bool GifReader::matches(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 &&
           (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

std::optional<GifReader::Contents> GifReader::read(std::span<const std::uint8_t> bytes, const ImageLimits& limits,
                                                   ErrorRef* error) {
    const auto fail = [error](ErrorRef reason) -> std::optional<Contents> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // Declared before gif so that it is destroyed after it; giflib keeps a pointer to it.
    Cursor cursor{bytes};
    // A failed open leaves no gif object to ask, so the error code arrives here.
    int openError = 0;
    GifPtr gif(DGifOpen(&cursor, readFromCursor, &openError));
    if (!gif) return fail(damaged(openError));
    Contents contents;
    contents.canvasWidth = gif->SWidth;
    contents.canvasHeight = gif->SHeight;
    if (contents.canvasWidth <= 0 || contents.canvasHeight <= 0) {
        return fail(ImageError::make(ImageError::kCorruptData, "GIF: the logical screen is empty"));
    }
    if (!limits.allows(contents.canvasWidth, contents.canvasHeight)) {
        return fail(ImageError::make(ImageError::kTooLarge, "GIF: the picture is larger than allowed"));
    }
    if (ErrorRef problem = StreamReader(gif.get(), limits).readAll(contents)) return fail(problem);
    if (contents.frames.empty()) return fail(ImageError::make(ImageError::kCorruptData, "GIF: no frames"));
    return contents;
}

}  // namespace velora::platform::graphics
