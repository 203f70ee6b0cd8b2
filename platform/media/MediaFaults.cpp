/*
 * Keeps the scripted faults in process-wide atomics, which are set and queried without a lock.
 * Each value is atomic by itself, so another thread may see reset half done.
 */
#include "platform/media/MediaFaults.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace velora::platform::media {

namespace {

// Count has to stay the last enumerator, as it sizes the table that the others index.
constexpr auto kOperations = static_cast<std::size_t>(MediaFaults::Operation::Count);

std::array<std::atomic<bool>, kOperations>& refusals() {
    static std::array<std::atomic<bool>, kOperations> refused{};
    return refused;
}

// 0 while unset.
std::atomic<std::uint32_t>& scriptedBound() {
    static std::atomic<std::uint32_t> bound{0};
    return bound;
}

}  // namespace

void MediaFaults::refuse(Operation operation, bool refused) { refusals()[static_cast<std::size_t>(operation)] = refused; }

bool MediaFaults::isRefused(Operation operation) { return refusals()[static_cast<std::size_t>(operation)]; }

// Zero stands for unset, so passing 0 clears the bound just as nullopt does.
void MediaFaults::setPacketSizeUpperBound(std::optional<std::uint32_t> bytes) { scriptedBound() = bytes.value_or(0); }

std::optional<std::uint32_t> MediaFaults::packetSizeUpperBound() {
    // Read once, so that the test and the returned value agree even if another thread changes the
    // bound.
    const std::uint32_t bound = scriptedBound();
    return bound ? std::optional(bound) : std::nullopt;
}

void MediaFaults::reset() {
    for (auto& refused : refusals()) refused = false;
    scriptedBound() = 0;
}

}  // namespace velora::platform::media
