#pragma once

#include <cstdint>

#include "platform/media/Namespace.h"

namespace velora::platform::media {

// A time as a rational number of seconds: value / timescale.
struct CMTime {
    std::int64_t value = 0;
    std::int32_t timescale = 1;

    double seconds() const { return timescale > 0 ? double(value) / timescale : 0; }
};

inline CMTime CMTimeMake(std::int64_t value, std::int32_t timescale) { return CMTime{value, timescale}; }

}  // namespace velora::platform::media
