#pragma once

#include <optional>
#include <string>

#include "platform/ui/UIFont.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Names shortened for a label of fixed width by cutting out their middle.
// Widths are the one-line sizes of the text in the font; characters are
// UTF-16 units, and a surrogate pair is never cut in two. Any thread.
class NSStringYBPrivateFunction {
public:
    static constexpr const char* kEllipsis = "...";

    // The text unchanged when it fits beside "...", else prefix + "..." +
    // suffix, each narrower than half the room left; nothing (nullopt) when
    // "..." alone is wider than `width`, or for no text.
    static std::optional<std::string> stringWithOutMiddleByLength(const std::optional<std::string>& text,
                                                                  float width, const UIFont& font);
};

}  // namespace velora::app
