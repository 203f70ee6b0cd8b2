#include "Classes/ShownValue.h"

#include <algorithm>

#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// C0 controls and DEL, and C1 controls as UTF-8 (0xC2 0x80 to 0xC2 0x9F).
bool holdsControlCharacters(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

}  // namespace

std::optional<std::uint64_t> ShownValue::count(const Value& value) {
    if (!value.isString() && !value.isNumber()) return std::nullopt;
    const std::string text = value.stringValue();
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return DecimalNumber::parse<std::uint64_t>(text);
}

std::optional<std::string> ShownValue::text(const Value& value) {
    if (!value.isString()) return std::nullopt;
    const std::string& raw = value.string();
    return decodedText(TextEncoding::latin1TextAsUtf8(raw).value_or(raw));
}

std::optional<std::string> ShownValue::decodedText(const std::string& text) {
    if (holdsControlCharacters(text)) return std::nullopt;
    return text;
}

}  // namespace velora::app
