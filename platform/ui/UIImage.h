#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {


using UIImageOrientation = ImageOrientation;

// A picture as views hold it: the drawing layer's Image (decoded pixels,
// scale, orientation flag, stretch caps) and, for a picture found by name,
// that name. Immutable; shared by std::shared_ptr. The loaders answer null
// for a file or data that is missing, damaged or too large (ImageDecoder).
// Loading and reading are safe from any thread; drawing goes into the
// calling thread's current context (UIGraphics).
class UIImage {
public:
    explicit UIImage(Image image, std::string name = {});

    // From the application's resources (NamedImages), shared while in use;
    // null when no variant of the name exists.
    static UIImageRef imageNamed(const std::string& name);
    // At the scale the file name gives ("@2x": 2).
    static UIImageRef imageWithContentsOfFile(const std::string& path);
    static UIImageRef imageWithData(const Bytes& data);
    static UIImageRef imageWithCGImage(const Image& image, CGFloat scale, UIImageOrientation orientation);

    // In points, upright.
    CGSize size() const { return image_.size(); }
    CGFloat scale() const { return image_.scale(); }
    UIImageOrientation imageOrientation() const { return image_.orientation(); }
    int leftCapWidth() const { return image_.leftCapWidth(); }
    int topCapHeight() const { return image_.topCapHeight(); }
    // The same pixels, drawn nine-slice when larger than their size.
    UIImageRef stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
    const Image& CGImage() const { return image_; }
    // Empty for a picture that was not loaded by name.
    const std::string& name() const { return name_; }

    // Into the current context, upright; nothing without one.
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGFloat alpha) const;
    void drawAtPoint(CGPoint point) const;

private:
    Image image_;
    std::string name_;
};

}  // namespace velora::platform::ui
