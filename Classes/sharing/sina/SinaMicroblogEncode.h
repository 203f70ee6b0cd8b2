#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// The Sina client's general percent-encoding of a text: the platform's
// escaping, with "=,!$&'()*+;@?", line feed, tab, blank, double quote, "<",
// ">", "#", ":" and "/" escaped as well (U+FFFC, as every non-ASCII
// character, always is); "%" stays. The client's own requests escape with a
// set of their own (SinaMicroblogRequest::serializeURL). Stateless;
// thread-safe.
std::string SinaMicroblogURLEncodedString(std::string_view text);
// The same of the text's bytes in a named charset ("GB18030"); nullopt when
// the text has no form in it.
std::optional<std::string> SinaMicroblogURLEncodedStringWithEncoding(std::string_view text, std::string_view charset);

}  // namespace velora::app
