#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Checks what a server sent before it is shown to a person: a value that
// fails is a bad reply, never printed as it came. Stateless.
class ShownValue {
public:
    // A count or size: decimal digits only, within 64 bits; nothing for a
    // sign, blanks, other characters, an empty text or a longer number.
    static std::optional<std::uint64_t> count(const Value& value);
    // A name or id as a person reads it: the reply's ISO Latin-1 text taken
    // as the UTF-8 bytes it carries; nothing when it holds control
    // characters, which could steer the terminal.
    static std::optional<std::string> text(const Value& value);
    // A text already decoded: nothing when it holds control characters.
    static std::optional<std::string> decodedText(const std::string& text);
};

}  // namespace velora::app
