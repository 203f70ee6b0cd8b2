#pragma once

#include "platform/foundation/Value.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// A position as the location service reports it: degrees, the radius of
// uncertainty in metres, and when it was taken.
struct Location {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = 0;
    Date timestamp;

    bool operator==(const Location&) const = default;
};

}  // namespace velora::platform::stores
