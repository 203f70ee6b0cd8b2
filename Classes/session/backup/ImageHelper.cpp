/*
 * Redraws pictures into new bitmaps. The fit, fill and centre methods each work out a rectangle,
 * which may reach beyond the box, and drawnInBox paints it into a bitmap of the box's size; their
 * view variants just take the box from the view's frame. unrotateImage instead redraws through a
 * transform, so that the stored orientation ends up in the pixels. Methods that need a bitmap
 * return nothing when it cannot be created.
 */
#include "Classes/session/backup/ImageHelper.h"

#include <numbers>
#include <utility>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ViewRenderer.h"

namespace velora::app {

namespace {

constexpr float kHalf = 0.5f;

// Relies on the order of the enum: the mirrored orientations must come from UpMirrored on, after
// the plain ones.
bool isMirrored(ImageOrientation orientation) {
    return orientation >= ImageOrientation::UpMirrored;
}

}  // namespace

// Shrinks in two passes and never enlarges: 400 by 300 in a box of 100 by 100 first becomes about
// 133 by 100 for the height, then 100 by 75 for the width. A picture smaller than the box keeps
// its size.
graphics::CGSize ImageHelper::fitSize(graphics::CGSize size, graphics::CGSize box) {
    float width = static_cast<float>(size.width);
    float height = static_cast<float>(size.height);
    const float boxWidth = static_cast<float>(box.width);
    const float boxHeight = static_cast<float>(box.height);
    if (height != 0 && height > boxHeight) {
        const float ratio = boxHeight / height;
        width *= ratio;
        height *= ratio;
    }
    // Tests the width left by the height pass, not the original one. The zero test matters because
    // >= lets a width of 0 match a box width of 0, which would divide 0 by 0.
    if (width != 0 && width >= boxWidth) {
        const float ratio = boxWidth / width;
        width *= ratio;
        height *= ratio;
    }
    return {width, height};
}

std::optional<Image> ImageHelper::imageFitInSize(const std::optional<Image>& image, graphics::CGSize box) {
    const graphics::CGSize fitted = fitSize(sizeOf(image), box);
    // Half of the space left over goes on each side: 100 by 75 in a box of 100 by 100 starts at y
    // = 12.5.
    const float x = (static_cast<float>(box.width) - static_cast<float>(fitted.width)) * kHalf;
    const float y = (static_cast<float>(box.height) - static_cast<float>(fitted.height)) * kHalf;
    return drawnInBox(image, box, {{x, y}, fitted});
}

std::optional<Image> ImageHelper::imageFitInView(const std::optional<Image>& image, const UIView& view) {
    return imageFitInSize(image, frameSizeOf(view));
}

std::optional<Image> ImageHelper::imageFillSize(const std::optional<Image>& image, graphics::CGSize box) {
    // Returns before the divisions below, which would otherwise divide by the zero size of an
    // absent picture.
    if (!image) return drawnInBox(image, box, {});
    const graphics::CGSize size = sizeOf(image);
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    const float boxWidth = static_cast<float>(box.width);
    const float boxHeight = static_cast<float>(box.height);
    float scale = boxHeight / height;
    // The larger ratio wins, so the box is covered with no gap: 400 by 200 in 100 by 100 takes 0.5
    // rather than 0.25, is drawn 200 by 100 from x = -50, and loses 50 at each side.
    if (boxWidth / width > scale) scale = boxWidth / width;
    const float x = (boxWidth - width * scale) * kHalf;
    const float y = (boxHeight - height * scale) * kHalf;
    return drawnInBox(image, box, {{x, y}, {width * scale, height * scale}});
}

std::optional<Image> ImageHelper::imageFillView(const std::optional<Image>& image, const UIView& view) {
    return imageFillSize(image, frameSizeOf(view));
}

std::optional<Image> ImageHelper::imageCenterInSize(const std::optional<Image>& image, graphics::CGSize box) {
    const graphics::CGSize size = sizeOf(image);
    // The picture is not scaled, so a larger one gets a negative offset and is cropped evenly: a
    // width of 300 in a box of 100 starts at x = -100.
    const float x = (static_cast<float>(box.width) - static_cast<float>(size.width)) * kHalf;
    const float y = (static_cast<float>(box.height) - static_cast<float>(size.height)) * kHalf;
    return drawnInBox(image, box, {{x, y}, size});
}

std::optional<Image> ImageHelper::imageCenterInView(const std::optional<Image>& image, const UIView& view) {
    return imageCenterInSize(image, frameSizeOf(view));
}

std::optional<Image> ImageHelper::imageFromView(UIView& view) {
    std::unique_ptr<BitmapContext> bitmap = BitmapContext::create(frameSizeOf(view));
    if (!bitmap) return std::nullopt;
    ViewRenderer::drawContent(view, bitmap->context());
    return bitmap->image();
}

Image ImageHelper::imageWithOrientation(const Image& image, ImageOrientation orientation) {
    return image.withOrientation(orientation);
}

std::optional<Image> ImageHelper::unrotateImage(const Image& image) {
    // An upright picture is returned as it is, which saves a redraw.
    if (image.orientation() == ImageOrientation::Up) return image;
    return doUnrotateImage(image);
}

std::optional<Image> ImageHelper::doUnrotateImage(const Image& image) {
    const ImageOrientation orientation = image.orientation();
    CGFloat width = image.pixelWidth() / image.scale();
    CGFloat height = image.pixelHeight() / image.scale();
    // From here on the two hold the size of the upright result: a stored 4000 by 3000 at scale 1
    // that needs a quarter turn gets a canvas of 3000 by 4000.
    if (swapsWidthAndHeight(orientation)) std::swap(width, height);
    std::unique_ptr<BitmapContext> bitmap = BitmapContext::create({width, height});
    if (!bitmap) return std::nullopt;
    GraphicsContext& context = bitmap->context();
    // The turns below are made in the space of the bitmap call, whose y axis
    // points up and which draws the stored rows upright there.
    context.translateCTM(0, height);
    context.scaleCTM(1, -1);
    // The mirror flips the turned picture; flipping the stored one before a
    // quarter turn would leave the left- and right-mirrored ones upside down.
    if (isMirrored(orientation)) {
        // Maps x to width - x; the shift is needed because the flip alone would put the picture
        // left of the canvas.
        context.translateCTM(width, 0);
        context.scaleCTM(-1, 1);
    }
    // Each call changes the space for what is drawn later, so the stored picture meets the last
    // transform first: the shift, then the turn, then any mirror. As the mirror follows the turn,
    // RightMirrored shares the turn of Left, and LeftMirrored that of Right.
    switch (orientation) {
        case ImageOrientation::Down:
        case ImageOrientation::DownMirrored:
            context.rotateCTM(std::numbers::pi);
            // A half turn about the origin leaves the picture at negative coordinates. Shifted
            // first, its corner (0, 0) goes to (-width, -height) and turns to (width, height),
            // back on the canvas.
            context.translateCTM(-width, -height);
            break;
        case ImageOrientation::Left:
        case ImageOrientation::RightMirrored:
            context.rotateCTM(std::numbers::pi / 2);
            context.translateCTM(0, -width);
            // Swaps back to the stored sides, because the rectangle drawn below lies in the turned
            // space: a canvas of 3000 by 4000 is filled by drawing 4000 by 3000.
            std::swap(width, height);
            break;
        case ImageOrientation::Right:
        case ImageOrientation::LeftMirrored:
            context.rotateCTM(-std::numbers::pi / 2);
            // Here height is still the canvas height, which equals the stored width, so the shift
            // must come before the swap. The corner (0, 0) goes to (-height, 0) and turns to (0,
            // height).
            context.translateCTM(-height, 0);
            std::swap(width, height);
            break;
        case ImageOrientation::Up:
        case ImageOrientation::UpMirrored:
            break;
    }
    context.drawImage({{0, 0}, {width, height}}, image);
    return bitmap->image();
}

std::optional<Image> ImageHelper::drawnInBox(const std::optional<Image>& image, graphics::CGSize box,
                                             graphics::CGRect rect) {
    std::unique_ptr<BitmapContext> bitmap = BitmapContext::create(box);
    if (!bitmap) return std::nullopt;
    // Without a picture the bitmap is returned with nothing drawn, so the caller still gets an
    // image made for the box. Parts of the rectangle outside the bitmap are cut off.
    if (image) bitmap->context().drawImageInRect(*image, rect);
    return bitmap->image();
}

graphics::CGSize ImageHelper::sizeOf(const std::optional<Image>& image) {
    return image ? image->size() : graphics::CGSize{};
}

graphics::CGSize ImageHelper::frameSizeOf(const UIView& view) {
    return view.frame().size;
}

}  // namespace velora::app
