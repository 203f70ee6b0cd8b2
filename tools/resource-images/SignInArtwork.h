#pragma once

#include <string>

#include "platform/graphics/GraphicsContext.h"

// The password sign-in screen's pictures: its background with the input
// boxes and the label under the clear SMS sign-in button, the picture-code
// panel, the radio of "下次自动登录" and the panel's labelled buttons.
namespace velora::tools {

// Whether the kind is one of these pictures' kinds.
bool isSignInKind(const std::string& kind);
void drawSignInPicture(platform::graphics::GraphicsContext& context, platform::graphics::CGSize size,
                       const std::string& name, const std::string& kind);

}  // namespace velora::tools
