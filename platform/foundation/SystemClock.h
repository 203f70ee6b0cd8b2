#pragma once

#include "platform/foundation/Clock.h"

namespace velora::platform {

// The machine's own clocks: steady time for timers, calendar time for dates.
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    Date wallNow() const override;
    Duration realWaitUntil(TimePoint when) const override;
};

}  // namespace velora::platform
