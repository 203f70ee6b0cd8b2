#pragma once

#include <functional>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The size of a line of text in a font, for views that size themselves to
// their text (sizeToFit). Headless, it is an estimate: a CJK character as wide
// as the font's size, any other UTF-16 unit 0.55 of it, one line high. The
// drawing layer installs its real measurement. Main thread only.
class TextMetrics {
public:
    using Measure = std::function<CGSize(std::string_view text, const UIFont& font)>;

    // Zero for an empty text.
    static CGSize sizeOfLine(std::string_view text, const UIFont& font);
    // nullptr brings the estimate back.
    static void install(Measure measure);
};

}  // namespace velora::platform::ui
