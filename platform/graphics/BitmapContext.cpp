/*
 * Sets up a Cairo context over a new Bitmap and hands out snapshots of it. Creation checks the
 * size, makes the pixels and then the drawing context; image() copies the pixels into a second
 * Bitmap, so later drawing cannot change a picture already returned.
 */
#include "platform/graphics/BitmapContext.h"

#include <cmath>
#include <cstring>

namespace velora::platform::graphics {

std::unique_ptr<BitmapContext> BitmapContext::create(CGSize size, bool opaque, double scale) {
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(size.width > 0 && size.height > 0 && scale > 0)) return nullptr;
    const double width = std::ceil(size.width * scale);
    const double height = std::ceil(size.height * scale);
    // Cairo's image surfaces go no further than 32767 pixels a side; the test also keeps the casts
    // to int in range.
    if (width > 32767 || height > 32767) return nullptr;
    auto bitmap = Bitmap::create(static_cast<int>(width), static_cast<int>(height));
    if (!bitmap) return nullptr;
    return std::unique_ptr<BitmapContext>(new BitmapContext(std::move(bitmap), size, opaque, scale));
}

// cr_ is built from bitmap_, which works because bitmap_ is declared before it and members are
// initialised in that order.
BitmapContext::BitmapContext(std::shared_ptr<Bitmap> bitmap, CGSize size, bool opaque, double scale)
    : bitmap_(std::move(bitmap)), size_(size), opaque_(opaque), scale_(scale), cr_(cairo_create(bitmap_->surface())) {
    if (opaque_) {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_paint(cr_);
    }
    cairo_scale(cr_, scale_, scale_);
    context_ = std::make_unique<GraphicsContext>(cr_);
}

BitmapContext::~BitmapContext() {
    // The GraphicsContext draws through cr_, so it has to go before cr_ is destroyed.
    context_.reset();
    cairo_destroy(cr_);
}

std::optional<Image> BitmapContext::image() const {
    // Cairo may still hold back drawing; the flush brings it into memory before the rows are read
    // directly.
    cairo_surface_flush(bitmap_->surface());
    auto copy = Bitmap::create(bitmap_->width(), bitmap_->height());
    if (!copy) return std::nullopt;
    for (int y = 0; y < bitmap_->height(); ++y) {
        std::uint32_t* target = copy->row(y);
        std::memcpy(target, bitmap_->row(y), static_cast<std::size_t>(bitmap_->width()) * 4);
        // An opaque picture has no alpha: what was left transparent is black.
        if (opaque_) {
            for (int x = 0; x < bitmap_->width(); ++x) target[x] |= 0xff000000u;
        }
    }
    copy->markDirty();
    return Image(std::move(copy), scale_, ImageOrientation::Up, !opaque_);
}

}  // namespace velora::platform::graphics
