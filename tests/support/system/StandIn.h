#pragma once

#include <functional>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A process-wide stand-in that tests install (a clock, a network) and the
// exact question of whether the system's own is back in force.
struct StandIn {
    std::string name;
    std::function<bool()> installed;
    std::function<void()> restoreDefault;
};

}  // namespace velora::testsupport
