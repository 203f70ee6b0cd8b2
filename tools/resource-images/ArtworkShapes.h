#pragma once

#include "platform/graphics/GraphicsContext.h"

// Shapes the resource pictures share.
namespace velora::tools {

// A rounded rectangle filled with a vertical gradient from `top` to `bottom`.
void fillWithGradient(platform::graphics::GraphicsContext& context, platform::graphics::CGRect rect, double radius,
                      platform::graphics::Color top, platform::graphics::Color bottom);
// A one-pixel rounded outline just inside the rectangle.
void outline(platform::graphics::GraphicsContext& context, platform::graphics::CGRect rect, double radius,
             platform::graphics::Color color);

}  // namespace velora::tools
