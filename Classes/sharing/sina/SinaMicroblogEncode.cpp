/*
 * Percent-encodes text with one set of extra characters, taking either the string's own bytes or
 * its bytes in a named charset.
 */
#include "Classes/sharing/sina/SinaMicroblogEncode.h"

#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {
// With this set "a&b=c" becomes "a%26b%3Dc", so an escaped value cannot split a query.
constexpr std::string_view kSinaAlsoEscaped = "=,!$&'()*+;@?\n\"<>#\t :/";
}  // namespace

std::string SinaMicroblogURLEncodedString(std::string_view text) {
    return PercentEscapes::escape(text, {}, kSinaAlsoEscaped);
}

std::optional<std::string> SinaMicroblogURLEncodedStringWithEncoding(std::string_view text, std::string_view charset) {
    const auto bytes = TextEncoding::encode(text, charset);
    if (!bytes) return std::nullopt;
    return PercentEscapes::escape(*bytes, {}, kSinaAlsoEscaped);
}

}  // namespace velora::app
