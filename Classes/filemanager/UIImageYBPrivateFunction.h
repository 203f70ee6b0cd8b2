#pragma once

#include <optional>
#include <string>

#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Images read straight from the resource folder, their density variant picked
// by the height of the main screen's mode rather than through the named-image
// cache. Any thread.
class UIImageYBPrivateFunction {
public:
    // The variant for the screen's mode first, then the plain file; null
    // when neither is a picture.
    static UIImageRef imageByName(const std::string& name, const std::string& suffix);
    // The first file tried for a mode of that height in pixels (none: no mode).
    static std::string firstPathFor(const std::string& name, const std::string& suffix,
                                    std::optional<double> modeHeight);
};

}  // namespace velora::app
