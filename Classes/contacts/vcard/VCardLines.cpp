/*
 * Turns vCard properties into text lines and text back into properties. Writing picks plain or
 * quoted-printable form by whether the value holds a line end. Reading first joins physical lines
 * into logical ones, then splits each at its first colon, sorts the parameters and decodes the
 * value last. The soft breaks that quotedPrintable puts in are the ones unfold takes out, so the
 * two have to change together.
 */
#include "Classes/contacts/vcard/VCardLines.h"

#include <algorithm>

namespace velora::app {

namespace {

constexpr std::string_view kQuotedPrintable = "ENCODING=QUOTED-PRINTABLE";
constexpr std::string_view kUtf8Charset = "CHARSET=UTF-8";
constexpr std::string_view kQuotedPrintableParameters = ";ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8";
constexpr std::size_t kEncodedLineLength = 72;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Returns at least one piece, even for empty text, which is why callers may use front() and
// begin() + 1 unchecked. The pieces are views into `text` and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
        pieces.push_back(text.substr(start, end - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string quotedPrintable(std::string_view value) {
    std::string encoded;
    std::size_t lineLength = 0;
    for (unsigned char c : value) {
        std::string piece;
        // A blank is encoded too, so no continuation line starts with one and gets taken for a
        // fold. Bytes are handled singly: a two-byte UTF-8 character becomes two "=XX" groups.
        if (c > ' ' && c < 0x7F && c != '=') {
            piece = static_cast<char>(c);
        } else {
            piece = {'=', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
        }
        // Breaks before the piece, never inside an "=XX" group. The count covers the value only,
        // not the property head in front of it.
        if (lineLength + piece.size() > kEncodedLineLength) {
            encoded += "=\n";
            lineLength = 0;
        }
        encoded += piece;
        lineLength += piece.size();
    }
    return encoded;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "=XX" becomes its byte; an "=" not followed by two hexadecimal digits stays.
std::string decodeQuotedPrintable(std::string_view encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // The bound guarantees that both digits exist; the second is read only if the first was
        // valid. "=3D" gives "=", while a final "=4" stays as it is.
        int high = encoded[i] == '=' && i + 2 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
        int low = high >= 0 ? hexValue(encoded[i + 2]) : -1;
        if (low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += encoded[i];
        }
    }
    return decoded;
}

bool isQuotedPrintableLine(std::string_view line) {
    std::string_view head = line.substr(0, line.find(':'));
    auto parameters = splitAt(head, ';');
    // The first piece is the property name, so the search starts after it. The match is exact,
    // case included.
    return std::find(parameters.begin() + 1, parameters.end(), kQuotedPrintable) != parameters.end();
}

// Physical lines joined into logical ones: folds and quoted-printable soft breaks.
std::vector<std::string> unfold(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view physical : splitAt(text, '\n')) {
        // Has to come before the soft-break test, or a line ending in "=\r\n" would not be seen to
        // end in "=".
        if (!physical.empty() && physical.back() == '\r') physical.remove_suffix(1);
        // The parameter check matters because other values, such as base64 data, may end in "="
        // without continuing. Tested before folds so that the "=" is removed even when the next
        // line starts with a blank.
        if (!lines.empty() && !lines.back().empty() && lines.back().back() == '=' &&
            isQuotedPrintableLine(lines.back())) {
            lines.back().pop_back();
            lines.back() += physical;
        } else if (!lines.empty() && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
            lines.back() += physical;
        } else {
            lines.emplace_back(physical);
        }
    }
    return lines;
}

}  // namespace

std::string VCardLines::line(std::string_view prefix, std::string_view value) {
    if (value.find_first_of("\r\n") == std::string_view::npos) {
        std::string plain(prefix);
        plain += value;
        plain += '\n';
        return plain;
    }
    // The prefix must end in its colon, which is cut here and put back after the parameters.
    // "TEL;CELL:" with "1\n2" becomes "TEL;CELL;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:1=0A2".
    std::string head(prefix.substr(0, prefix.size() - 1));
    std::string charset = std::string(";") + std::string(kUtf8Charset);
    // The fixed parameters bring their own charset, so one already in the prefix would appear
    // twice.
    if (auto at = head.find(charset); at != std::string::npos) head.erase(at, charset.size());
    return head + std::string(kQuotedPrintableParameters) + ":" + quotedPrintable(value) + "\n";
}

std::vector<VCardProperty> VCardLines::read(std::string_view text) {
    std::vector<VCardProperty> properties;
    for (const std::string& line : unfold(text)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto head = splitAt(std::string_view(line).substr(0, colon), ';');
        VCardProperty property;
        property.name = std::string(head.front());
        bool quoted = false;
        for (auto parameter = head.begin() + 1; parameter != head.end(); ++parameter) {
            if (*parameter == kQuotedPrintable) {
                quoted = true;
            } else if (*parameter == kUtf8Charset) {
                property.utf8Charset = true;
            } else {
                property.parameters.emplace_back(*parameter);
            }
        }
        std::string_view value = std::string_view(line).substr(colon + 1);
        property.value = quoted ? decodeQuotedPrintable(value) : std::string(value);
        properties.push_back(std::move(property));
    }
    return properties;
}

}  // namespace velora::app
