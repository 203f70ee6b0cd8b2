#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// The message-record service names no character set, so its UTF-8 reaches
// the replies read as Latin-1, one character per byte; re-reading gives the
// text back. Stateless; any thread.
class MessageText {
public:
    // The text's characters taken back as bytes and read as UTF-8; nothing
    // when those bytes are not UTF-8. A text with characters beyond Latin-1
    // did not travel that way and is kept as received.
    static std::optional<std::string> reread(std::string_view received);

private:
    static bool fitsLatin1(std::string_view utf8);
};

}  // namespace velora::app
