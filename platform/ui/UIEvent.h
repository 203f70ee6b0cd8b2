#pragma once

#include <memory>

#include "platform/ui/UIResponder.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIView;

// A touch event: every finger on the screen at the moment of delivery,
// whatever its phase. Made by the platform's side; main thread only.
class UIEvent {
public:
    explicit UIEvent(UITouches touches) : touches_(std::move(touches)) {}

    const UITouches& allTouches() const { return touches_; }
    // The touches whose view is `view`.
    UITouches touchesForView(const UIView* view) const;

private:
    UITouches touches_;
};

}  // namespace velora::platform::ui
