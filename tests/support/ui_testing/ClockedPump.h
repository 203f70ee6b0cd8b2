#pragma once

#include <functional>

#include "platform/ui/testing/UIDriver.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Waits for the loopback while the driver's manual clock moves on a little
// at each turn, so that the queues' delays pass while a held transfer stays
// well inside its time-out.
class ClockedPump {
public:
    static constexpr double kStepSeconds = 0.05;

    // Up to 20 seconds of real time; answers `done`.
    static bool until(platform::ui::testing::UIDriver& driver, const std::function<bool()>& done);
};

}  // namespace velora::testsupport
