/*
 * Redraws a picture into a new bitmap of the same size through stacked transforms. rotateImage
 * prepares the canvas, then adds the matrix from transformFor and draws. The transform added last
 * acts first on the picture's points: the orientation matrix, then the translation, then the
 * scale.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UIImageRotate.h"

#include <numbers>

#include "platform/ui/UIGraphics.h"

namespace velora::app {

namespace {

constexpr CGFloat kPi = std::numbers::pi;

// Each matrix turns or mirrors about the origin and, where that gives negative coordinates, shifts
// the result back. For Down with w = 400 and h = 300, (400, 300) rotates to (-400, -300) and moves
// to (0, 0).
CGAffineTransform transformFor(int orientation, CGFloat w, CGFloat h) {
    switch (static_cast<ImageOrientation>(orientation)) {
    case ImageOrientation::Down:
        return CGAffineTransform::makeTranslation(w, h).rotated(kPi);
    case ImageOrientation::Left:
        return CGAffineTransform::makeTranslation(0, w).rotated(-kPi / 2);
    case ImageOrientation::Right:
        return CGAffineTransform::makeTranslation(h, 0).rotated(kPi / 2);
    case ImageOrientation::UpMirrored:
        return CGAffineTransform::makeTranslation(w, 0).scaled(-1, 1);
    case ImageOrientation::DownMirrored:
        return CGAffineTransform::makeTranslation(0, h).scaled(1, -1);
    // The two mirrored sideways turns take each other's transform: with the
    // other's, the picture would come out upside down.
    case ImageOrientation::LeftMirrored:
        return CGAffineTransform::makeScale(-1, 1).rotated(kPi / 2);
    case ImageOrientation::RightMirrored:
        return CGAffineTransform::makeTranslation(h, w).scaled(-1, 1).rotated(-kPi / 2);
    default:
        return CGAffineTransform::identity();
    }
}

bool isSideways(int orientation) {
    const auto turned = static_cast<ImageOrientation>(orientation);
    return turned == ImageOrientation::Left || turned == ImageOrientation::Right ||
           turned == ImageOrientation::LeftMirrored || turned == ImageOrientation::RightMirrored;
}

}  // namespace

UIImageRef UIImageRotate::rotateImage(const UIImageRef& image, int orientation) {
    if (!image || orientation <= 0 || orientation > 7) return image;
    const CGFloat w = image->size().width;
    const CGFloat h = image->size().height;
    UIGraphicsBeginImageContext({w, h});
    GraphicsContext& context = *UIGraphicsGetCurrentContext();
    if (isSideways(orientation)) {
        // A sideways turn leaves the picture h wide and w high, so these factors fit it back into
        // w by h. For Right at 400 x 300, corner (400, 300) becomes (0, 400), then (-300, 400),
        // then (400, 300).
        context.scaleCTM(-w / h, h / w);
        context.translateCTM(-h, 0);
    } else {
        // Core Graphics draws images with y growing upwards, while this canvas has it growing
        // downwards, so y becomes h - y.
        context.scaleCTM(1, -1);
        context.translateCTM(0, -h);
    }
    context.concatCTM(transformFor(orientation, w, h));
    context.drawImage({{0, 0}, {w, h}}, image->CGImage());
    UIImageRef upright = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return upright;
}

}  // namespace velora::app
