/*
 * Makes the Cairo surfaces that hold pixels and wraps them in Bitmap objects that own them. Small
 * surfaces use Cairo's own memory; large ones are laid over a block taken from PixelMappings, with
 * a record attached to the surface so that the block goes back when Cairo destroys it. When a
 * block cannot be had or attached, creation falls back to a plain Cairo surface, so callers always
 * get a surface whose status they can check.
 */
#include "platform/graphics/Bitmap.h"

#include <cstddef>

#include "platform/graphics/PixelMappings.h"

namespace velora::platform::graphics {

namespace {

// Pixels of this size and more are mapped from the system rather than taken
// from the heap (see PixelMappings).
constexpr std::size_t kMappedPixelBytes = 64 * 1024;
// Cairo tells user data apart by the address of the key, so its content does not matter.
const cairo_user_data_key_t kMappedPixelsKey{};

struct MappedPixels {
    void* address;
    std::size_t length;
};

// Cairo calls this with the attached record when the last reference to the surface goes; the
// length is kept there because giveBack needs it.
void releasePixels(void* pixels) {
    auto* mapped = static_cast<MappedPixels*>(pixels);
    PixelMappings::shared().giveBack(mapped->address, mapped->length);
    delete mapped;
}

cairo_surface_t* createMappedSurface(int width, int height, int stride, std::size_t length, bool cleared) {
    void* address = PixelMappings::shared().take(length, cleared);
    if (!address) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(address),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    auto* mapped = new MappedPixels{address, length};
    // This also fails when the surface itself was made in an error state. The record is not
    // attached then, so destroying the surface will not release the block and it has to be given
    // back here, once.
    if (cairo_surface_set_user_data(surface, &kMappedPixelsKey, mapped, releasePixels) != CAIRO_STATUS_SUCCESS) {
        releasePixels(mapped);
        cairo_surface_destroy(surface);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

cairo_surface_t* createSurfaceCleared(int width, int height, bool cleared) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // Cairo gives a stride of -1 for a width it cannot handle. Leaving such sizes to Cairo puts
    // the error in the surface's status and keeps negative numbers out of the unsigned product
    // below.
    if (width <= 0 || height <= 0 || stride <= 0) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const std::size_t length = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // At 4 bytes a pixel, 128 x 128 is exactly 65536 bytes and is mapped, while 127 x 128 stays
    // with Cairo. Cairo's own surfaces start cleared, so `cleared` matters only for mapped ones.
    if (length < kMappedPixelBytes) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    return createMappedSurface(width, height, stride, length, cleared);
}

}  // namespace

cairo_surface_t* Bitmap::createSurface(int width, int height) { return createSurfaceCleared(width, height, true); }

cairo_surface_t* Bitmap::createSurfaceToFill(int width, int height) {
    return createSurfaceCleared(width, height, false);
}

std::shared_ptr<Bitmap> Bitmap::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = createSurface(width, height);
    // Cairo reports failure through an error surface rather than a null pointer, and that surface
    // is released like any other.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Bitmap>(surface);
}

// The reference is taken over, not added, and the destructor drops it. Address and sizes are read
// once, as they stay fixed for the surface's life.
Bitmap::Bitmap(cairo_surface_t* adopted)
    : surface_(adopted),
      data_(cairo_image_surface_get_data(adopted)),
      width_(cairo_image_surface_get_width(adopted)),
      height_(cairo_image_surface_get_height(adopted)),
      stride_(cairo_image_surface_get_stride(adopted)) {}

Bitmap::~Bitmap() { cairo_surface_destroy(surface_); }

void Bitmap::markDirty() { cairo_surface_mark_dirty(surface_); }

std::uint32_t premultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    const auto scale = [alpha](std::uint8_t value) -> std::uint32_t {
        // Rounded value * alpha / 255 without a division.
        const std::uint32_t product = static_cast<std::uint32_t>(value) * alpha + 128;
        // For value 255 and alpha 128 the product is 32640 + 128 = 32768; adding its high part,
        // 128, gives 32896, and the shift leaves 128.
        return (product + (product >> 8)) >> 8;
    };
    return static_cast<std::uint32_t>(alpha) << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
}

}  // namespace velora::platform::graphics
