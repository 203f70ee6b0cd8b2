/*
 * Parses the device's version text into two numbers and compares them in order, the minor one
 * counting only when the majors are equal.
 */
#include "platform/ui/SystemVersion.h"

#include <cstdio>
#include <string>

#include "platform/foundation/Device.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

bool systemVersionIsAtLeast(int major, int minor) {
    const std::string version = Device::current().systemVersion();
    // Numbers sscanf cannot read stay zero: "6" counts as 6.0.
    int actualMajor = 0;
    int actualMinor = 0;
    std::sscanf(version.c_str(), "%d.%d", &actualMajor, &actualMinor);
    // With "6.1", asking for 5.2 is true because 6 > 5, and asking for 6.2 is false because 1 < 2.
    return actualMajor != major ? actualMajor > major : actualMinor >= minor;
}

}  // namespace velora::platform::ui
