#include "Classes/sharing/oauth/Oa1URLEncoding.h"

#include "platform/foundation/PercentEscapes.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {
// Escaped besides the characters that may not stand in a URL at all.
constexpr std::string_view kOAuthAlsoEscaped = "!*'();:@&=+$,/?%#[]";
}  // namespace

std::string Oa1URLEncoding::URLEncodedString(std::string_view text) {
    return PercentEscapes::escape(text, {}, kOAuthAlsoEscaped);
}

std::optional<std::string> Oa1URLEncoding::URLDecodedString(std::string_view text) {
    return PercentEscapes::unescape(text);
}

}  // namespace velora::app
