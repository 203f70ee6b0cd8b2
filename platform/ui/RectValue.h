#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A rectangle carried inside a Value (the platform's boxed rectangle), as
// notifications hand rectangles over in their user information.
class RectValue : public Object {
public:
    explicit RectValue(CGRect rect) : rect_(rect) {}

    static Value make(CGRect rect);
    // Empty when the value holds no rectangle.
    static std::optional<CGRect> from(const Value& value);

    CGRect rect() const { return rect_; }
    // "NSRect: {{0, 416}, {1024, 352}}".
    std::string description() const override;

private:
    CGRect rect_;
};

}  // namespace velora::platform::ui
