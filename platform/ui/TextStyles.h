#pragma once

#include "platform/graphics/TextTypes.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// How text lines up and is cut in the views that show it: the drawing
// layer's constants under the view layer's names.
using UITextAlignment = TextAlignment;
using UILineBreakMode = LineBreakMode;
using UIBaselineAdjustment = BaselineAdjustment;

}  // namespace velora::platform::ui
