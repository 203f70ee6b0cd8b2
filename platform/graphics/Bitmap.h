#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// Pixels in a Cairo image surface: premultiplied ARGB, one native 32-bit word
// per pixel (0xAARRGGBB), rows `stride` bytes apart. A Bitmap is written while
// it is built (by a decoder or a bitmap context) and then shared read-only by
// the images made from it; reading from several threads at once is safe.
class Bitmap {
public:
    // A fully transparent bitmap; null when the size is not positive or Cairo
    // cannot make the surface (too large, no memory).
    static std::shared_ptr<Bitmap> create(int width, int height);
    // A fully transparent ARGB32 image surface, to adopt; large pixel buffers
    // go back to the system as soon as the surface is destroyed. Check its status.
    static cairo_surface_t* createSurface(int width, int height);
    // The same with pixels left as they come, for a caller that writes every
    // one before any is read (a decoder): clearing them costs as much as a
    // good part of decoding a thumbnail.
    static cairo_surface_t* createSurfaceToFill(int width, int height);
    // Takes over a reference to an image surface in ARGB32 format.
    explicit Bitmap(cairo_surface_t* adopted);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    std::uint32_t* row(int y) { return reinterpret_cast<std::uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_); }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_);
    }
    std::uint8_t* data() { return data_; }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }

    // Tells Cairo that the pixels were written directly.
    void markDirty();
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
    std::uint8_t* data_;
    int width_;
    int height_;
    int stride_;
};

// The premultiplied word for straight (non-premultiplied) 8-bit components.
std::uint32_t premultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);

}  // namespace velora::platform::graphics
