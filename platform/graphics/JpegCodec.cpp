/*
 * Decodes JPEG data into Cairo surfaces and encodes bitmaps as JPEG through libjpeg. Each run
 * keeps its libjpeg object, error manager and output pointers in one heap state. The libjpeg calls
 * that can fail sit in runDecode and runEncode, which return false when an error jumps back to
 * them; their callers destroy the libjpeg object on either outcome. Orientation is carried as a
 * flag from and to the EXIF marker, and the pixels are not turned.
 */
#include "platform/graphics/JpegCodec.h"

// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/ImageError.h"

namespace velora::platform::graphics {
namespace {

static_assert(std::endian::native == std::endian::little, "JCS_EXT_BGRA matches Cairo's ARGB32 only on little-endian machines");

// A progressive file can ask for an endless number of scans, each a pass over
// the whole picture; real encoders write about ten.
constexpr int kMaxScans = 500;
// Also the number of rows in the CMYK scratch buffer, so one read can never overrun it.
constexpr int kRowsPerRead = 16;

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back to the setjmp of the running step. The state lives on the heap,
// so nothing in the jumping function's frame needs to survive the jump.
struct Failure {
    // Must stay the first member: the callbacks receive a pointer to the manager and cast it to
    // Failure.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failWithLibjpegMessage(j_common_ptr info) {
    auto* failure = reinterpret_cast<Failure*>(info->err);
    // Formatted before the jump, while the error's code and parameters are at hand; the text stays
    // readable in the heap state afterwards.
    info->err->format_message(info, failure->message);
    std::longjmp(failure->jump, 1);
}

// Warnings that mean the data is damaged or cut short fail the decode; the
// harmless ones (unknown JFIF version, odd Adobe transform) are ignored.
void onLibjpegMessage(j_common_ptr info, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace messages.
    if (level >= 0) return;
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION:
            failWithLibjpegMessage(info);
        default:
            return;
    }
}

// Has to run before the libjpeg object is created, because creation can already fail through
// error_exit. jpeg_std_error fills in every handler, so the two replacements come after it.
void installFailure(Failure& failure, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = failWithLibjpegMessage;
    failure.manager.emit_message = onLibjpegMessage;
}

// Made with make_unique, which zeroes it: a null surface means none was created yet, and tooLarge
// starts false.
struct DecodeState {
    jpeg_decompress_struct info;
    Failure failure;
    jpeg_progress_mgr progress;
    cairo_surface_t* surface;
    int exifOrientation;
    bool tooLarge;
};

// Called by libjpeg as it works through the data. The callback has no return value to stop with,
// so it leaves by the same jump as a fatal error.
void limitScans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number <= kMaxScans) return;
    auto* failure = reinterpret_cast<Failure*>(info->err);
    std::snprintf(failure->message, sizeof failure->message, "more than %d progressive scans", kMaxScans);
    std::longjmp(failure->jump, 1);
}

// Takes the first APP1 marker that yields an orientation, as a file may hold several with other
// content; 1 (upright) if none does.
int orientationFromMarkers(jpeg_saved_marker_ptr marker) {
    for (; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        if (auto value = ExifOrientation::read({marker->data, marker->data_length})) return *value;
    }
    return 1;
}

// Adobe's CMYK files store the inks inverted: 255 is no ink.
void convertInvertedCmykRow(const JSAMPLE* cmyk, std::uint32_t* out, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        const unsigned k = cmyk[3];
        // Both factors are inverted inks, so their product is the light that remains; adding 127
        // rounds to the nearest. 200 with k = 128 gives 25727 / 255 = 100.
        const auto channel = [k](unsigned value) { return (value * k + 127) / 255; };
        out[x] = 0xff000000u | channel(cmyk[0]) << 16 | channel(cmyk[1]) << 8 | channel(cmyk[2]);
    }
}

// Returns false on a libjpeg failure (the message is in the state) or when the
// picture exceeds the limits (tooLarge). With `headerOnly` it stops after the
// header, leaving the size in state->info.
bool runDecode(DecodeState* state, std::span<const std::uint8_t> bytes, const DecodeOptions& options,
               bool headerOnly) {
    jpeg_decompress_struct& info = state->info;
    // Every later libjpeg failure lands here a second time, so this must precede the first libjpeg
    // call.
    if (setjmp(state->failure.jump)) return false;
    installFailure(state->failure, info.err);
    jpeg_create_decompress(&info);
    // Set after creation, which clears the struct except for its error manager.
    state->progress.progress_monitor = limitScans;
    info.progress = &state->progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Must come before the header is read, or libjpeg skips the APP1 markers and the orientation
    // is lost.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    if (headerOnly) return true;
    // Checks the stored size, before any reduction: an oversized picture is refused even when a
    // small copy is wanted.
    if (!options.limits.allows(info.image_width, info.image_height)) {
        state->tooLarge = true;
        return false;
    }
    state->exifOrientation = orientationFromMarkers(info.marker_list);
    info.scale_num = 1;
    // The scale must be set between reading the header and starting, since jpeg_start_decompress
    // derives the output size from it.
    info.scale_denom = static_cast<unsigned>(JpegCodec::reductionFor(static_cast<int>(info.image_width),
        static_cast<int>(info.image_height), options.minimumWidth, options.minimumHeight));
    // libjpeg turns YCCK into CMYK but neither into BGRA, so these files are read as four inks and
    // converted row by row below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);

    state->surface =
        Bitmap::createSurfaceToFill(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (cairo_surface_status(state->surface) != CAIRO_STATUS_SUCCESS) {
        state->tooLarge = true;
        return false;
    }
    unsigned char* pixels = cairo_image_surface_get_data(state->surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(state->surface));
    // Taken from libjpeg's own image pool, so it is released with the object even after a jump,
    // which runs no destructors.
    JSAMPARRAY cmykRows =
        cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4,
                                         kRowsPerRead)
             : nullptr;
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        JSAMPROW rows[kRowsPerRead];
        for (int i = 0; i < kRowsPerRead; ++i) rows[i] = cmyk ? cmykRows[i] : pixels + (first + i) * stride;
        // Limits the last read to the rows left: with 96 of 100 done it asks for 4. libjpeg may
        // deliver fewer than asked, so the loop goes by output_scanline and the conversion by the
        // count returned.
        const JDIMENSION wanted = std::min<JDIMENSION>(kRowsPerRead, info.output_height - first);
        const JDIMENSION read = jpeg_read_scanlines(&info, rows, wanted);
        for (JDIMENSION i = 0; cmyk && i < read; ++i) {
            convertInvertedCmykRow(cmykRows[i], reinterpret_cast<std::uint32_t*>(pixels + (first + i) * stride),
                                   info.output_width);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

struct EncodeState {
    jpeg_compress_struct info;
    Failure failure;
    unsigned char* buffer;
    unsigned long size;
};

bool runEncode(EncodeState* state, const Bitmap& bitmap, int quality, const Bytes& app1) {
    jpeg_compress_struct& info = state->info;
    if (setjmp(state->failure.jump)) return false;
    installFailure(state->failure, info.err);
    jpeg_create_compress(&info);
    // The buffer starts null, so libjpeg allocates it with malloc and grows it as needed; buffer
    // and size describe the finished file once jpeg_finish_compress has run.
    jpeg_mem_dest(&info, &state->buffer, &state->size);
    info.image_width = static_cast<JDIMENSION>(bitmap.width());
    info.image_height = static_cast<JDIMENSION>(bitmap.height());
    info.input_components = 4;
    // The fourth byte is ignored, so alpha is dropped. Cairo's colours are premultiplied, so
    // transparent parts come out as if over black.
    info.in_color_space = JCS_EXT_BGRX;
    // Needs in_color_space set already, and resets the other parameters, so quality and coding
    // options follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    // A marker is only accepted between the start and the first row.
    if (!app1.empty()) jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(bitmap.row(static_cast<int>(info.next_scanline))));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

bool JpegCodec::matches(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

int JpegCodec::libjpegQuality(double quality) {
    // Maps 0 to 1 onto 10 to 100, clamping what lies outside: 0.8 gives 82.
    return static_cast<int>(std::lround(10.0 + 90.0 * std::clamp(quality, 0.0, 1.0)));
}

int JpegCodec::reductionFor(int width, int height, int minimumWidth, int minimumHeight) {
    if (minimumWidth <= 0 && minimumHeight <= 0) return 1;
    // Tries the strongest reduction first, rounding sizes up as libjpeg does. 3264 x 2448 with a
    // minimum of 1000 x 750 fails at 408 and 816 wide and passes at 1632, giving 2. A minimum of 0
    // on one side leaves that side free.
    for (int divisor : {8, 4, 2}) {
        const int reducedWidth = (width + divisor - 1) / divisor;
        const int reducedHeight = (height + divisor - 1) / divisor;
        if (reducedWidth >= minimumWidth && reducedHeight >= minimumHeight) return divisor;
    }
    return 1;
}

ImageResult JpegCodec::decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    auto state = std::make_unique<DecodeState>();
    const bool decoded = runDecode(state.get(), bytes, options, false);
    jpeg_destroy_decompress(&state->info);
    if (!decoded) {
        if (state->surface) cairo_surface_destroy(state->surface);
        if (state->tooLarge) return ImageResult::failure(ImageError::kTooLarge, "JPEG: the picture is larger than allowed");
        return ImageResult::failure(ImageError::kCorruptData, std::string("JPEG: ") + state->failure.message);
    }
    // libjpeg wrote straight into the surface's memory, so Cairo must be told before it draws from
    // it.
    cairo_surface_mark_dirty(state->surface);
    const ImageOrientation orientation = orientationFromExif(state->exifOrientation).value_or(ImageOrientation::Up);
    return {Image(std::make_shared<Bitmap>(state->surface), 1.0, orientation, false), nullptr};
}

// Reads only the header and checks no limits; nullopt means the header could not be read.
std::optional<std::pair<int, int>> JpegCodec::pixelSize(std::span<const std::uint8_t> bytes) {
    auto state = std::make_unique<DecodeState>();
    std::optional<std::pair<int, int>> size;
    if (runDecode(state.get(), bytes, {}, true)) {
        size.emplace(static_cast<int>(state->info.image_width), static_cast<int>(state->info.image_height));
    }
    jpeg_destroy_decompress(&state->info);
    return size;
}

std::optional<Bytes> JpegCodec::encode(const Image& image, double quality) {
    const Bitmap& bitmap = image.bitmap();
    // Finishes pending Cairo drawing, since the rows are read directly from memory.
    cairo_surface_flush(bitmap.surface());
    // An upright picture needs no marker, and the empty payload makes runEncode write none.
    const Bytes app1 = image.orientation() == ImageOrientation::Up
                           ? Bytes{}
                           : ExifOrientation::app1Payload(exifValue(image.orientation()));
    auto state = std::make_unique<EncodeState>();
    const bool encoded = runEncode(state.get(), bitmap, libjpegQuality(quality), app1);
    std::optional<Bytes> out;
    if (encoded) out.emplace(state->buffer, state->buffer + state->size);
    jpeg_destroy_compress(&state->info);
    std::free(state->buffer);
    return out;
}

}  // namespace velora::platform::graphics
