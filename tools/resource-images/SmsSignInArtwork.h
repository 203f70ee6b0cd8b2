#pragma once

#include "platform/graphics/GraphicsContext.h"

// The SMS sign-in screen's background ("LoginMessage_bg", kind "smssignin"):
// a calm blue ground with a white panel, the screen's title, the label
// "返回账号登录" under the transparent return button at 525, 220, the
// captions of the two fields and the white boxes their text is typed into,
// where the screen lays out its fields and buttons.
namespace velora::tools {

void drawSmsSignInBackground(platform::graphics::GraphicsContext& context, platform::graphics::CGSize size);

}  // namespace velora::tools
