/*
 * Boxes a rectangle into a Value and unboxes it, with nullopt for a value that holds something
 * else.
 */
#include "platform/ui/RectValue.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

Value RectValue::make(CGRect rect) { return Value(std::make_shared<RectValue>(rect)); }

std::optional<CGRect> RectValue::from(const Value& value) {
    auto boxed = value.objectAs<RectValue>();
    if (!boxed) return std::nullopt;
    return boxed->rect();
}

std::string RectValue::description() const { return "NSRect: " + NSStringFromCGRect(rect_); }

}  // namespace velora::platform::ui
