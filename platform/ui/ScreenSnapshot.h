#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The screen as a person sees it now (ViewRenderer::drawScreen), as a
// picture at the main screen's size and scale: black where no window
// covers it. Main thread only.
class ScreenSnapshot {
public:
    // Empty when no memory is left for the picture.
    static std::optional<Image> image();
    // Written as PNG through a temporary file, so a reader never sees half a
    // picture; false when it could not be made or written.
    static bool writePNG(const std::string& path);
};

}  // namespace velora::platform::ui
