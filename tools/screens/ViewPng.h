#pragma once

#include <string>

#include "platform/ui/UIView.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// A view and what it holds, drawn on its own at its bounds' size, written
// as a PNG file.
class ViewPng {
public:
    // Two pixels a point, so that small Chinese texts stay legible.
    static constexpr double kScale = 2;

    ViewPng() = delete;

    // Written through a temporary file; false when it could not be.
    static bool writePNG(UIView& view, const std::string& path);
};

}  // namespace velora::screens
