#include "platform/graphics/Bitmap.h"

namespace velora::platform::graphics {

std::shared_ptr<Bitmap> Bitmap::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Bitmap>(surface);
}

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
        return (product + (product >> 8)) >> 8;
    };
    return static_cast<std::uint32_t>(alpha) << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
}

}  // namespace velora::platform::graphics
