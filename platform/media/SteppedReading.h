#pragma once

#include <cstdint>
#include <span>

#include "platform/media/AudioStreamReader.h"

namespace velora::platform::media {

// Drives a reader's state machine over `bytes` (at file offset `position`):
// `step(rest, restPosition)` takes one step, `state()` names the current
// state. Stops at a failure, at the end, or where a step consumes nothing and
// stays in its state (it waits for more bytes).
template <typename Step, typename StateOf>
ReadResult readStepwise(std::span<const std::uint8_t> bytes, std::int64_t position, Step step, StateOf state) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const auto before = state();
        const ReadResult result = step(bytes.subspan(offset), position + static_cast<std::int64_t>(offset));
        offset += result.consumed;
        if (result.status != kNoErr) return {result.status, offset};
        if (result.consumed == 0 && state() == before) break;
    }
    return {kNoErr, offset};
}

}  // namespace velora::platform::media
