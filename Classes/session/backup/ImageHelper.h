#pragma once

#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Redraws pictures into new bitmaps of a given size, for thumbnails: fit
// (scaled down to fit, centred, transparent margins), fill (scaled to cover,
// centred, cropped) and centre (unscaled), plus orientation re-tagging and an
// upright redraw. Every picture made is a new, not opaque, scale 1 image;
// without a picture the result is a fully transparent box. Sizes are
// computed in single precision. A box with no area (or no memory for it)
// gives no image. Stateless; any thread, except the operations on views,
// which read the view on the main thread.
class ImageHelper {
public:
    // (w, h) scaled down to fit into the box, keeping its aspect ratio; a size
    // that already fits comes back unchanged.
    static graphics::CGSize fitSize(graphics::CGSize size, graphics::CGSize box);

    static std::optional<Image> imageFitInSize(const std::optional<Image>& image, graphics::CGSize box);
    static std::optional<Image> imageFitInView(const std::optional<Image>& image, const UIView& view);
    // Scaled by the larger of the two ratios box / size.
    static std::optional<Image> imageFillSize(const std::optional<Image>& image, graphics::CGSize box);
    static std::optional<Image> imageFillView(const std::optional<Image>& image, const UIView& view);
    static std::optional<Image> imageCenterInSize(const std::optional<Image>& image, graphics::CGSize box);
    static std::optional<Image> imageCenterInView(const std::optional<Image>& image, const UIView& view);
    // The view's content and subviews, as its layer draws them, in a box of
    // its frame size. Main thread.
    static std::optional<Image> imageFromView(UIView& view);

    // The same pixels tagged with another orientation.
    static Image imageWithOrientation(const Image& image, ImageOrientation orientation);
    // The image itself when it is upright, else doUnrotateImage of it.
    static std::optional<Image> unrotateImage(const Image& image);
    // The stored pixels turned (and mirrored) so that they stand upright, in a
    // new image tagged upright.
    static std::optional<Image> doUnrotateImage(const Image& image);

private:
    // A box-sized image with the picture drawn into `rect`.
    static std::optional<Image> drawnInBox(const std::optional<Image>& image, graphics::CGSize box,
                                           graphics::CGRect rect);
    static graphics::CGSize sizeOf(const std::optional<Image>& image);
    static graphics::CGSize frameSizeOf(const UIView& view);
};

}  // namespace velora::app
