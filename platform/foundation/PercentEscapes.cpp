/*
 * Escapes and unescapes text byte by byte, so a character of several UTF-8 bytes becomes several
 * escapes: "é" is C3 A9 and turns into "%C3%A9". Only unescape() can fail, and it checks the
 * encoding once all bytes are back together.
 */
#include "platform/foundation/PercentEscapes.h"

#include "platform/foundation/Text.h"

namespace velora::platform {

namespace {

constexpr std::string_view kNeverLegalInUrl = " \"<>\\^`{|}";
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool escapedByDefault(unsigned char byte) {
    return byte <= 0x20 || byte >= 0x7F || kNeverLegalInUrl.find(static_cast<char>(byte)) != std::string_view::npos;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

std::string PercentEscapes::escape(std::string_view utf8, std::string_view leaveUnescaped,
                                   std::string_view alsoEscape) {
    std::string out;
    out.reserve(utf8.size());
    for (unsigned char byte : utf8) {
        // Only ASCII is matched against the lists, so a non-ASCII character in them cannot leave
        // part of another character unescaped. When a character is in both lists, keeping it wins.
        bool kept = byte < 0x80 && leaveUnescaped.find(static_cast<char>(byte)) != std::string_view::npos;
        bool forced = byte < 0x80 && alsoEscape.find(static_cast<char>(byte)) != std::string_view::npos;
        if (!kept && (forced || escapedByDefault(byte))) {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string PercentEscapes::escapeUrlText(std::string_view utf8) {
    // Escaping "%" as well lets unescape() give back the original: "%41" becomes "%2541".
    return escape(utf8, {}, "%");
}

std::optional<std::string> PercentEscapes::unescape(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Two more characters are needed: "%4" fails here, while "%41" passes and gives 4 * 16 + 1
        // = 65, an "A".
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (!Text::isValidUtf8(bytes)) return std::nullopt;
    return bytes;
}

}  // namespace velora::platform
