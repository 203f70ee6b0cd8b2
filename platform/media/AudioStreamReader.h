#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/media/AudioFormat.h"
#include "platform/media/AudioStreamFacts.h"

namespace velora::platform::media {

// Where a reader reports what it finds: the facts it fills in, the moment they
// are complete, and whole packets.
class AudioStreamOutput {
public:
    virtual ~AudioStreamOutput() = default;
    virtual AudioStreamFacts& facts() = 0;
    // The facts are complete: announce them, then packets may follow.
    virtual void formatKnown() = 0;
    // Whole packets inside `data`; descriptions are null for constant-size
    // packets, whose count is then bytes / bytes per packet.
    virtual void packets(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t count,
                         const AudioStreamPacketDescription* descriptions) = 0;
};

struct ReadResult {
    OSStatus status = kNoErr;
    std::size_t consumed = 0;
};

// One file format's push reader behind AudioFileStream. read() is handed the
// unconsumed bytes, starting at file offset `position`; it consumes what it
// can, and what it leaves comes back with more bytes after it, so it never
// leaves more than maxPendingBytes(). Not thread-safe.
class AudioStreamReader {
public:
    virtual ~AudioStreamReader() = default;
    virtual ReadResult read(std::span<const std::uint8_t> bytes, std::int64_t position, AudioStreamOutput& output) = 0;
    // The bytes that follow do not continue the ones before (a seek or a gap).
    virtual void discontinuity() = 0;
    // The byte offset of a packet from the start of the audio data, and
    // whether it is an estimate. The bytes after a seek start there.
    virtual OSStatus seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) = 0;
    virtual std::size_t maxPendingBytes() const = 0;
};

}  // namespace velora::platform::media
