#pragma once

#include <string>
#include <string_view>

namespace velora::platform {

// Text that came from outside (a station's title, a server's name or
// message), made safe to print where a terminal may read it: every control
// character (C0, DEL and C1) and every byte that is not part of valid UTF-8
// is shown as an escape instead, so no text can move the cursor, retitle or
// clear the terminal. Line feed, carriage return and tab read "\n", "\r" and
// "\t", other controls and stray bytes "\xHH", C1 controls "\u0085"; all
// other text, backslashes included, stays as it is. Stateless; thread-safe.
class PrintableText {
public:
    static std::string escaped(std::string_view text);
    // As escaped, but line feeds and tabs stay: for a message that lays
    // itself out over several lines.
    static std::string escapedKeepingLayout(std::string_view text);
};

}  // namespace velora::platform
