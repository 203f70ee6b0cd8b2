/*
 * Builds shared pictures from names, files, encoded data or existing images, and draws them. The
 * file and data loaders turn a failed decode into null through one helper, and the drawing calls
 * all end in the alpha version of drawInRect, which targets the calling thread's current context.
 */
#include "platform/ui/UIImage.h"

#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

UIImageRef fromResult(const ImageResult& result) {
    return result ? std::make_shared<const UIImage>(*result.image) : nullptr;
}

}  // namespace

UIImage::UIImage(Image image, std::string name) : image_(std::move(image)), name_(std::move(name)) {}

UIImageRef UIImage::imageNamed(const std::string& name) { return NamedImages::shared().imageNamed(name); }

UIImageRef UIImage::imageWithContentsOfFile(const std::string& path) {
    return fromResult(ImageDecoder::decodeFile(path));
}

UIImageRef UIImage::imageWithData(const Bytes& data) { return fromResult(ImageDecoder::decode(data)); }

UIImageRef UIImage::imageWithCGImage(const Image& image, CGFloat scale, UIImageOrientation orientation) {
    return std::make_shared<const UIImage>(image.withScale(scale).withOrientation(orientation));
}

UIImageRef UIImage::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const {
    // The name goes along with the copy, so a stretchable version of a named picture still reports
    // that name.
    return std::make_shared<const UIImage>(image_.stretchable(leftCapWidth, topCapHeight), name_);
}

void UIImage::drawInRect(CGRect rect) const { drawInRect(rect, 1); }

void UIImage::drawInRect(CGRect rect, CGFloat alpha) const {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // Saving the state here keeps the alpha from affecting what is drawn after this picture.
    context->saveGState();
    context->setAlpha(alpha);
    context->drawImageInRect(image_, rect);
    context->restoreGState();
}

void UIImage::drawAtPoint(CGPoint point) const { drawInRect({point, size()}); }

}  // namespace velora::platform::ui
