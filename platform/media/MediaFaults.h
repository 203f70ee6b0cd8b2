#pragma once

#include <cstdint>
#include <optional>

namespace velora::platform::media {

// Failures that tests script into the media layer, for the whole process
// until reset: refused parser opens and queue operations, and a packet size
// bound that parsers announce in place of their own. Off unless set. Any
// thread.
class MediaFaults {
public:
    enum class Operation { StreamOpen, QueueCreation, QueueStart, QueueStop, Count };

    MediaFaults() = delete;

    static void refuse(Operation operation, bool refused = true);
    static bool isRefused(Operation operation);
    static void setPacketSizeUpperBound(std::optional<std::uint32_t> bytes);
    static std::optional<std::uint32_t> packetSizeUpperBound();
    static void reset();
};

}  // namespace velora::platform::media
