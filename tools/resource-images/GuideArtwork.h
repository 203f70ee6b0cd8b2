#pragma once

#include <string>

#include "platform/graphics/GraphicsContext.h"

// The first-run guide's pictures: four pages as large as the screen under
// the status bar, each with its title, a line under it and a row of four
// grey page dots, the fourth with the start label where the guide lays its
// clear start button (728, 580, 230 × 100); and the page indicator, a
// screen-sized clear picture with one blue dot over the first page dot,
// which the guide moves 43 points a page so that the dot lands on the next.
namespace velora::tools {

// Whether the kind is one of these pictures' kinds ("guidepage",
// "guideindicator"); a page's number is the last digit of its name.
bool isGuideKind(const std::string& kind);
void drawGuidePicture(platform::graphics::GraphicsContext& context, platform::graphics::CGSize size,
                      const std::string& name, const std::string& kind);

}  // namespace velora::tools
