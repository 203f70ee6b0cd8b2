#pragma once

#include <cairo.h>

#include "platform/graphics/Image.h"

namespace velora::platform::graphics {

// Paints images onto a Cairo context in its current user space, clipped to the
// target rectangle, leaving the context's path and state as they were.
class ImagePainter {
public:
    // The picture upright in `rect`, turned by its orientation flag; a
    // stretchable image keeps its caps and stretches its middle (nine slices).
    static void paint(cairo_t* cr, const Image& image, CGRect rect, double alpha);
    // The stored pixels with their first row at the bottom of `rect`, as the
    // platform's bitmap call draws in its flipped view coordinates; the
    // orientation flag and caps are not used.
    static void paintFlipped(cairo_t* cr, const Image& image, CGRect rect, double alpha);
};

}  // namespace velora::platform::graphics
