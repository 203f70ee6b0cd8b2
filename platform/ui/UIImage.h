#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A picture as views hold it: its size in points, its scale (pixels per
// point) and, for a picture loaded by name, that name. Headless, it carries
// no pixels; the image layer fills it. Immutable; shared by std::shared_ptr.
class UIImage {
public:
    UIImage(CGSize size, CGFloat scale = 1, std::string name = {});
    virtual ~UIImage() = default;

    CGSize size() const { return size_; }
    CGFloat scale() const { return scale_; }
    // Empty for a picture that was not loaded by name.
    const std::string& name() const { return name_; }

private:
    CGSize size_;
    CGFloat scale_;
    std::string name_;
};

using UIImageRef = std::shared_ptr<const UIImage>;

}  // namespace velora::platform::ui
