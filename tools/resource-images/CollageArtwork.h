#pragma once

#include <string>

#include "platform/graphics/GraphicsContext.h"

// The collage screens' pictures: the frames laid over the canvas (clear
// inside a decorated border), their thumbnails, the layout icons drawn from
// the layout table, the selection outlines, the panel's dimmer and the
// chooser's delete badge.
namespace velora::tools {

// Whether the kind is one of these pictures' kinds.
bool isCollageKind(const std::string& kind);
void drawCollagePicture(platform::graphics::GraphicsContext& context, platform::graphics::CGSize size,
                        const std::string& name, const std::string& kind);

}  // namespace velora::tools
