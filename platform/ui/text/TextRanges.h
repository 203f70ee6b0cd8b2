#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Edits of UTF-8 texts by ranges in UTF-16 units, as text inputs and their
// delegates count. Ranges past the end are cut to it. Thread-safe.
class TextRanges {
public:
    static std::size_t length(std::string_view text);
    static std::string replace(std::string_view text, NSRange range, std::string_view replacement);
    // What Delete removes: the selection, or else the character before the
    // caret (both units of a surrogate pair); empty at the start.
    static NSRange deletion(std::string_view text, NSRange selection);
    // The range cut to the text's end.
    static NSRange clamped(std::string_view text, NSRange range);
    // Where the character after `location` ends (both units of a surrogate
    // pair); the text's length at its end.
    static std::size_t following(std::string_view text, std::size_t location);
    static std::string substring(std::string_view text, NSRange range);
};

}  // namespace velora::platform::ui
