#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The push device token that stands in until the platform delivers one: the
// application's own value, kept in one place rather than in the launch. A
// deployment or a test may replace it before the launch. Main thread.
class PushTokenSettings {
public:
    static constexpr const char* kDefaultDeviceToken =
        "3c9e1f0a7b25d4e8c6f2a9b0d1e3f5a7c8b9d0e2f4a6c8e0b2d4f6a8c0e2b4d6";

    static PushTokenSettings& shared();

    std::string defaultDeviceToken = kDefaultDeviceToken;
};

}  // namespace velora::app
