#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/GraphicsContext.h"

namespace velora::platform::graphics {

// An offscreen picture to draw into, as the platform's image context: a size
// in points, a scale (pixels per point) and whether it is opaque. It starts
// transparent (opaque: black); its user space has the origin at the top left
// and is scaled so that drawing is in points. image() takes a copy of what is
// drawn so far, and drawing may go on. One thread at a time.
class BitmapContext {
public:
    // The pixel size is the point size times the scale, rounded up. Null for
    // an empty size, a scale that is not positive, or no memory.
    static std::unique_ptr<BitmapContext> create(CGSize size, bool opaque = false, double scale = 1.0);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    GraphicsContext& context() { return *context_; }
    CGSize size() const { return size_; }
    double scale() const { return scale_; }

    // The picture so far at the context's scale, upright.
    std::optional<Image> image() const;
    // The pixels drawn into, for reading them in place (flush the surface
    // first): premultiplied ARGB, as the picture's.
    Bitmap& bitmap() { return *bitmap_; }

private:
    BitmapContext(std::shared_ptr<Bitmap> bitmap, CGSize size, bool opaque, double scale);
    std::shared_ptr<Bitmap> bitmap_;
    CGSize size_;
    bool opaque_;
    double scale_;
    cairo_t* cr_;
    std::unique_ptr<GraphicsContext> context_;
};

}  // namespace velora::platform::graphics
