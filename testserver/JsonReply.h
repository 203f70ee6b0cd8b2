#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's JSON replies: an array of texts, an object of named
// texts, and an object of named JSON values, in order, without spaces. Texts are
// escaped as JSON requires and otherwise kept as UTF-8. Stateless.
class JsonReply {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static std::string array(const std::vector<std::string>& texts);
    static std::string object(const Fields& fields);
    // An object whose member values are JSON already (numbers, arrays, objects).
    static std::string members(const Fields& jsonValues);
    // The text as a JSON string, quotes included.
    static std::string quoted(std::string_view text);
};

}  // namespace velora::testserver
