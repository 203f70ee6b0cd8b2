#pragma once

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The current drawing context, as the platform keeps it: a stack per thread.
// A view's drawRect draws into the context on top (the renderer pushes it);
// an image context is pushed by a begin call and popped by its end call.
// A begin call that cannot make a picture (an empty size) pushes an entry
// without a context, so that the end call still pairs with it. Contexts
// pushed by the caller stay the caller's.

// Null when nothing is pushed on this thread.
GraphicsContext* UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(GraphicsContext& context);
// Nothing on an empty stack.
void UIGraphicsPopContext();

// A transparent context of `size` points at scale 1.
void UIGraphicsBeginImageContext(CGSize size);
// Scale 0 stands for the main screen's scale.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// What is drawn so far; null when the top of the stack is no image context.
UIImageRef UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

}  // namespace velora::platform::ui
