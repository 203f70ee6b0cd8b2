/*
 * Checks or escapes values before they are printed: a count must pass a digit test and then a
 * 64-bit parse, while every text ends in the same escaping call.
 */
#include "Classes/ShownValue.h"

#include <algorithm>

#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/PrintableText.h"
#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::optional<std::uint64_t> ShownValue::count(const Value& value) {
    if (!value.isString() && !value.isNumber()) return std::nullopt;
    const std::string text = value.stringValue();
    // "-5" and "1 0" stop here; all_of accepts an empty text, which goes on to the parser.
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return DecimalNumber::parse<std::uint64_t>(text);
}

std::optional<std::string> ShownValue::text(const Value& value) {
    if (!value.isString()) return std::nullopt;
    const std::string& raw = value.string();
    // Decoding comes before escaping, so the escaper sees the characters that will be printed.
    return decodedText(TextEncoding::latin1TextAsUtf8(raw).value_or(raw));
}

std::string ShownValue::decodedText(const std::string& text) { return PrintableText::escaped(text); }

}  // namespace velora::app
