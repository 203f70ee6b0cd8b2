#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The character sets the MMS decoder knows, by IANA MIBenum number and MIME
// name. Names compare exactly, case included. Stateless; safe on any thread.
class CharacterSets {
public:
    static constexpr int kAny = 0;
    static constexpr int kUtf8 = 106;

    // The number of the name; -1 for nothing or a name not in the table.
    static int getMibEnumValue(const std::optional<std::string>& name);
    static std::optional<std::string> getMimeName(int mibEnum);
};

}  // namespace velora::cloud
