#pragma once

#include <string>

#include "platform/foundation/Value.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Decoded containers for tests: only the JSON decoder makes them.
class DecodedJson {
public:
    static Value mutableObject(const std::string& text);
    static Value immutableObject(const std::string& text);
};

}  // namespace velora::testsupport
