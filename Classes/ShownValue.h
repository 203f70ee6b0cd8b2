#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Prepares what a server sent before it is shown to a person: a count that
// fails its check is a bad reply, never printed as it came; a text is shown
// with its control characters escaped, so that it cannot steer the terminal.
// Stateless.
class ShownValue {
public:
    // A count or size: decimal digits only, within 64 bits; nothing for a
    // sign, blanks, other characters, an empty text or a longer number.
    static std::optional<std::uint64_t> count(const Value& value);
    // A name or id as a person reads it: the reply's ISO Latin-1 text taken
    // as the UTF-8 bytes it carries, escaped; nothing when it is not a text.
    static std::optional<std::string> text(const Value& value);
    // A text already decoded, escaped.
    static std::string decodedText(const std::string& text);
};

}  // namespace velora::app
