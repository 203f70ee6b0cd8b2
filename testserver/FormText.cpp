/*
 * Converts between "name=value&..." texts and lists of decoded pairs, without any state. parse
 * cuts the text and decodes the pieces, join encodes the pairs and glues them together, and find
 * expects names that are already decoded.
 */
#include "testserver/FormText.h"

#include <cctype>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

}  // namespace

std::optional<FormText::Pairs> FormText::parse(std::string_view text) {
    Pairs pairs;
    // Without this return the loop would run once and give a pair of two empty strings.
    if (text.empty()) return pairs;
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find('&', begin);
        if (end == std::string_view::npos) end = text.size();
        // Cutting comes before decoding, so an escaped "&" or "=" stays part of its name or value:
        // "a%3D=1&b" gives ("a=", "1") and ("b", ""). Only the first "=" of a piece divides it.
        const std::string_view piece = text.substr(begin, end - begin);
        const std::size_t equals = piece.find('=');
        auto name = decode(piece.substr(0, equals));
        auto value = decode(equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1));
        if (!name || !value) return std::nullopt;
        pairs.emplace_back(std::move(*name), std::move(*value));
        begin = end + 1;
    }
    return pairs;
}

std::optional<std::string> FormText::decode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] != '%') {
            decoded += text[i];
        } else {
            // Both digits must be there: "%4" is refused, while "%41" gives 4 * 16 + 1 = 65, the
            // byte "A".
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return decoded;
}

std::string FormText::encode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // The bytes are unsigned so that the shift gives an index from 0 to 15: E9 becomes "%E9". A
    // blank becomes "%20", which decode reads just as it does "+".
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kDigits[c >> 4];
            encoded += kDigits[c & 0x0F];
        }
    }
    return encoded;
}

std::string FormText::join(const Pairs& pairs) {
    std::string text;
    for (const auto& [name, value] : pairs) {
        // Every joined pair adds at least its "=", so an empty text means that this is the first
        // pair.
        if (!text.empty()) text += '&';
        text += encode(name) + "=" + encode(value);
    }
    return text;
}

// pairsText goes in unchanged, so it must be encoded already, as join returns it.
std::string FormText::withQuery(const std::string& address, const std::string& pairsText) {
    return address + (address.find('?') == std::string::npos ? "?" : "&") + pairsText;
}

std::optional<std::string> FormText::find(const Pairs& pairs, std::string_view name) {
    for (const auto& [each, value] : pairs) {
        if (each == name) return value;
    }
    return std::nullopt;
}

}  // namespace velora::testserver
