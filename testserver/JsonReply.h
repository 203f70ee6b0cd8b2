#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's JSON replies, in order, without spaces: an array
// of texts and an object of named texts, or, for nested replies, an array
// and an object of members that are JSON already (numbers, objects, arrays,
// quoted texts). Texts are escaped as JSON requires and otherwise kept as
// UTF-8. Stateless.
class JsonReply {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static std::string array(const std::vector<std::string>& texts);
    static std::string object(const Fields& fields);
    static std::string arrayOfJson(const std::vector<std::string>& values);
    // Fields whose values are JSON texts.
    static std::string objectOfJson(const Fields& fields);
    // A number with six digits after the point.
    static std::string decimal(double value);
    // The text as a JSON string, quotes included.
    static std::string quoted(std::string_view text);
};

}  // namespace velora::testserver
