#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// The OAuth consumer's percent-encoding of texts: UTF-8, with every byte but
// letters, digits and "-", ".", "_", "~" escaped in upper-case hexadecimal
// (RFC 5849, section 3.6). Stateless; thread-safe.
class Oa1URLEncoding {
public:
    static std::string URLEncodedString(std::string_view text);
    // Undoes every escape; nullopt when an escape is broken or the bytes are not UTF-8.
    static std::optional<std::string> URLDecodedString(std::string_view text);
};

}  // namespace velora::app
