#pragma once

#include <string>

#include "platform/ui/UIColor.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Colours from six hexadecimal digits, "RRGGBB" (either case, no "#").
// Any thread.
class UIColorExtend {
public:
    // Each pair is scanned as the platform's scanner reads hexadecimal text
    // (leading white space skipped, "0x" accepted); a pair that is missing or
    // does not scan reads as 0. Alpha is 1.
    static UIColor getColor(const std::string& hex);
};

}  // namespace velora::app
