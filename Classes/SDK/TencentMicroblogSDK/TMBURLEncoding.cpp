#include "Classes/SDK/TencentMicroblogSDK/TMBURLEncoding.h"

#include "platform/foundation/PercentEscapes.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {
// The platform escapes every non-ASCII character, U+FFFC among them.
constexpr std::string_view kAlsoEscaped = "!*'();:@&=+$,/?%#[]";
}  // namespace

std::string TMBURLEncodedString(std::string_view text) { return PercentEscapes::escape(text, {}, kAlsoEscaped); }

}  // namespace velora::app
