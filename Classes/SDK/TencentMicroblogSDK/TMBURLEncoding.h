#pragma once

#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// The Tencent client's percent-encoding of parameter values: the platform's
// escaping of UTF-8 text, with "!*'();:@&=+$,/?%#[]" escaped as well, so
// that only letters, digits and "-", ".", "_", "~" stay as they are.
// Stateless; thread-safe.
std::string TMBURLEncodedString(std::string_view text);

}  // namespace velora::app
