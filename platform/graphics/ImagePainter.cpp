#include "platform/graphics/ImagePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/ScaledCopies.h"

namespace velora::platform::graphics {
namespace {

// One run of a nine-slice axis: a stretch of source pixels and where it goes.
struct Run {
    double sourceStart;
    double sourceLength;
    double targetStart;
    double targetLength;
};

CGRect standardized(CGRect rect) {
    if (rect.size.width < 0) {
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

void paintSurface(cairo_t* cr, cairo_surface_t* source, const CGAffineTransform& userToSource, CGRect rect,
                  double alpha) {
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, userToSource.a, userToSource.b, userToSource.c, userToSource.d, userToSource.tx,
                      userToSource.ty);
    cairo_pattern_set_matrix(pattern, &matrix);
    // Padding keeps the picture's edges sharp instead of fading them into
    // the transparent outside when it is scaled.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

// Maps `rect` onto the source rectangle (0, 0, width, height).
CGAffineTransform rectToSource(CGRect rect, double width, double height) {
    return CGAffineTransform::makeTranslation(-rect.origin.x, -rect.origin.y)
        .concat(CGAffineTransform::makeScale(width / rect.size.width, height / rect.size.height));
}

void paintScaledOnDraw(cairo_t* cr, const Image& image, CGRect rect, double alpha) {
    const double width = image.pixelWidth();
    const double height = image.pixelHeight();
    const bool swapped = swapsWidthAndHeight(image.orientation());
    const CGAffineTransform toUpright = rectToSource(rect, swapped ? height : width, swapped ? width : height);
    paintSurface(cr, image.bitmap().surface(), toUpright.concat(uprightToStored(image.orientation(), width, height)),
                 rect, alpha);
}

bool isWhole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

// A picture shown at under half its pixels, on whole pixels of a context that
// neither turns nor slants, comes from a copy at the size it shows: scaling it
// down is the dear part of drawing it, and it is drawn again at that size on
// every frame. Off whole pixels the copy would blur its edges, so the picture
// is scaled on the draw there.
std::shared_ptr<const Bitmap> copyAtShownSize(cairo_t* cr, const Image& image, CGRect rect) {
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    if (toDevice.xy != 0 || toDevice.yx != 0) return nullptr;
    double left = rect.origin.x, top = rect.origin.y;
    cairo_user_to_device(cr, &left, &top);
    const double shownWidth = std::abs(rect.size.width * toDevice.xx);
    const double shownHeight = std::abs(rect.size.height * toDevice.yy);
    if (!isWhole(left) || !isWhole(top) || !isWhole(shownWidth) || !isWhole(shownHeight)) return nullptr;
    const long width = std::lround(shownWidth);
    const long height = std::lround(shownHeight);
    const double storedPixels = static_cast<double>(image.pixelWidth()) * image.pixelHeight();
    if (width < 1 || height < 1 || 2.0 * static_cast<double>(width) * static_cast<double>(height) > storedPixels) {
        return nullptr;
    }
    return ScaledCopies::shared().copyOf(
        image.sharedBitmap(), image.orientation(), static_cast<int>(width), static_cast<int>(height),
        [&]() -> std::shared_ptr<const Bitmap> {
            auto copy = Bitmap::create(static_cast<int>(width), static_cast<int>(height));
            if (!copy) return nullptr;
            cairo_t* copyContext = cairo_create(copy->surface());
            paintScaledOnDraw(copyContext, image, {{0, 0}, {copy->width() * 1.0, copy->height() * 1.0}}, 1.0);
            cairo_destroy(copyContext);
            return copy;
        });
}

void paintOriented(cairo_t* cr, const Image& image, CGRect rect, double alpha) {
    if (const auto copy = copyAtShownSize(cr, image, rect)) {
        paintSurface(cr, copy->surface(), rectToSource(rect, copy->width(), copy->height()), rect, alpha);
    } else {
        paintScaledOnDraw(cr, image, rect, alpha);
    }
}

// A cap reaching past the picture draws what the picture holds, at the
// cap's scale: the memory after the picture is not part of it.
Run withinPicture(Run run, double sourcePixels) {
    const double kept = std::clamp(sourcePixels - run.sourceStart, 0.0, run.sourceLength);
    if (kept == run.sourceLength) return run;
    run.targetLength = run.sourceLength > 0 ? run.targetLength * kept / run.sourceLength : 0;
    run.sourceLength = kept;
    return run;
}

// The runs of one axis: the caps keep their size (shrunk alike when the
// target is smaller than both together), the middle takes the rest.
std::vector<Run> runs(double sourcePixels, double scale, double startCap, double endCap, double targetStart,
                      double targetLength) {
    if (startCap <= 0) return {{0, sourcePixels, targetStart, targetLength}};
    double startTarget = startCap;
    double endTarget = endCap;
    if (startCap + endCap > targetLength) {
        const double shrink = targetLength / (startCap + endCap);
        startTarget *= shrink;
        endTarget *= shrink;
    }
    const double middleTarget = targetLength - startTarget - endTarget;
    const double startPixels = startCap * scale;
    const double endPixels = endCap * scale;
    return {withinPicture({0, startPixels, targetStart, startTarget}, sourcePixels),
            {startPixels, sourcePixels - startPixels - endPixels, targetStart + startTarget, middleTarget},
            {sourcePixels - endPixels, endPixels, targetStart + targetLength - endTarget, endTarget}};
}

// An upright copy of a turned picture, so that its caps can be cut.
Image upright(const Image& image) {
    const CGSize size = image.size();
    const int width = static_cast<int>(size.width * image.scale() + 0.5);
    const int height = static_cast<int>(size.height * image.scale() + 0.5);
    auto bitmap = Bitmap::create(width, height);
    if (!bitmap) return image;
    cairo_t* cr = cairo_create(bitmap->surface());
    paintOriented(cr, image, {{0, 0}, {static_cast<double>(width), static_cast<double>(height)}}, 1.0);
    cairo_destroy(cr);
    return Image(std::move(bitmap), image.scale(), ImageOrientation::Up, image.hasAlpha())
        .stretchable(image.leftCapWidth(), image.topCapHeight());
}

void paintNineSlices(cairo_t* cr, const Image& image, CGRect rect, double alpha) {
    const Image source = image.orientation() == ImageOrientation::Up ? image : upright(image);
    const auto columns = runs(source.pixelWidth(), source.scale(), source.leftCapWidth(), source.rightCapWidth(),
                              rect.origin.x, rect.size.width);
    const auto rows = runs(source.pixelHeight(), source.scale(), source.topCapHeight(), source.bottomCapHeight(),
                           rect.origin.y, rect.size.height);
    for (const Run& row : rows) {
        for (const Run& column : columns) {
            if (column.sourceLength <= 0 || row.sourceLength <= 0) continue;
            cairo_surface_t* slice = cairo_surface_create_for_rectangle(
                source.bitmap().surface(), column.sourceStart, row.sourceStart, column.sourceLength, row.sourceLength);
            const CGRect target{{column.targetStart, row.targetStart}, {column.targetLength, row.targetLength}};
            paintSurface(cr, slice, rectToSource(target, column.sourceLength, row.sourceLength), target, alpha);
            cairo_surface_destroy(slice);
        }
    }
}

}  // namespace

void ImagePainter::paint(cairo_t* cr, const Image& image, CGRect rect, double alpha) {
    rect = standardized(rect);
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    if (image.isStretchable()) {
        paintNineSlices(cr, image, rect, alpha);
    } else {
        paintOriented(cr, image, rect, alpha);
    }
}

void ImagePainter::paintFlipped(cairo_t* cr, const Image& image, CGRect rect, double alpha) {
    rect = standardized(rect);
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    const CGAffineTransform toStored =
        CGAffineTransform::makeTranslation(-rect.origin.x, -(rect.origin.y + rect.size.height))
            .concat(CGAffineTransform::makeScale(image.pixelWidth() / rect.size.width,
                                                       -image.pixelHeight() / rect.size.height));
    paintSurface(cr, image.bitmap().surface(), toStored, rect, alpha);
}

}  // namespace velora::platform::graphics
