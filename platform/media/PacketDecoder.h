#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/media/AudioFormat.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/SampleConverter.h"

namespace velora::platform::media {

// Decodes the packets an output queue is given (MP3, AAC and HE-AAC, linear
// PCM) with libavcodec into interleaved floats at the stream description's
// rate and channel count. Linear PCM may arrive cut anywhere: a partial frame
// waits for the rest. Not thread-safe.
class PacketDecoder {
public:
    // Null when the format is not one the queue plays. AAC takes its
    // AudioSpecificConfig as `cookie`; without one it is made from `format`.
    static std::unique_ptr<PacketDecoder> make(const AudioStreamBasicDescription& format,
                                               std::span<const std::uint8_t> cookie);

    // Appends the packet's frames to `out`; false when it does not decode.
    bool decode(std::span<const std::uint8_t> packet, std::vector<float>& out);
    // Appends what the decoder still holds, then starts afresh.
    void drain(std::vector<float>& out);
    // Forgets what it holds (after a stop).
    void reset();

private:
    PacketDecoder(CodecContextPtr context, const AudioStreamBasicDescription& format);

    CodecContextPtr context_;
    SampleConverter converter_;
    PacketPtr packet_;
    FramePtr frame_;
    // Packet memory is reused, not allocated for every packet.
    BufferPoolPtr packetPool_;
    std::size_t packetPoolSize_ = 0;
    std::uint32_t pcmFrameBytes_;  // 0 for packet formats
    std::vector<std::uint8_t> partialFrame_;

    AVBufferRef* packetBuffer(std::size_t size);
    bool receiveFrames(std::vector<float>& out);
    bool send(std::span<const std::uint8_t> bytes, std::vector<float>& out);
};

}  // namespace velora::platform::media
