#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velora::platform {

// The platform's percent-escaping of UTF-8 text in URLs. By default only the
// characters that may never stand in a URL are escaped (controls, blank,
// non-ASCII and " < > \ ^ ` { | }); "%" itself is left alone, so text that is
// already escaped is not escaped twice. Hex digits are upper case. Thread-safe.
class PercentEscapes {
public:
    // Every ASCII character listed in `leaveUnescaped` is kept, every one
    // listed in `alsoEscape` is escaped in addition to the default set.
    static std::string escape(std::string_view utf8, std::string_view leaveUnescaped = {},
                              std::string_view alsoEscape = {});
    // The string form of the platform: the default set and "%".
    static std::string escapeUrlText(std::string_view utf8);
    // Replaces every %XX by its byte; empty when a "%" is not followed by two
    // hex digits or the bytes are not UTF-8.
    static std::optional<std::string> unescape(std::string_view text);
};

}  // namespace velora::platform
