#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A transition of a layer's content (CALayer::addAnimation): with the push
// type, what the layer shows enters from the side its subtype names, moved
// by its own width or height at the start and in place at the end of the
// duration, at an even pace, drawn in between. Only what the layer shows
// now moves: what it showed before is not kept, as the transition is used
// on views it brings on screen. A plain value.
struct CATransition {
    enum class Type { Push };
    enum class Subtype { FromLeft, FromRight, FromTop, FromBottom };

    Type type = Type::Push;
    Subtype subtype = Subtype::FromLeft;
    double duration = 0.25;
};

}  // namespace velora::platform::ui
