#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/AudioStreamReader.h"

namespace velora::platform::media {

// The common part of the readers of self-synchronising frame streams (MP3,
// ADTS AAC): find a frame header that the next frame confirms, then take frame
// after frame while headers stay consistent, and search again after damage or
// a gap. Subclasses say what a header is and what the first frame tells.
class FramedStreamReader : public AudioStreamReader {
public:
    ReadResult read(std::span<const std::uint8_t> bytes, std::int64_t position, AudioStreamOutput& output) override;
    void discontinuity() override;
    std::size_t maxPendingBytes() const override;

protected:
    struct Frame {
        std::uint32_t length = 0;         // bytes, header included
        std::uint32_t payloadOffset = 0;  // where the packet starts in the frame
        std::uint32_t streamKey = 0;      // equal for frames of one stream
    };

    // Bytes needed to read a header, and the longest frame possible.
    virtual std::uint32_t headerSize() const = 0;
    virtual std::uint32_t maximumFrameLength() const = 0;
    virtual std::optional<Frame> parseHeader(const std::uint8_t* bytes) const = 0;
    // The first confirmed frame of the stream, at file offset `position`: the
    // subclass fills the facts, calls formatKnown, and answers whether the
    // frame is audio (false for a tag frame that only describes the stream).
    virtual OSStatus firstFrame(std::span<const std::uint8_t> frame, std::int64_t position, AudioStreamOutput& output,
                                bool& isAudio) = 0;

    // Packets and their bytes handed out so far, for estimates.
    std::uint64_t packetsRead() const { return packetsRead_; }
    std::uint64_t packetBytesRead() const { return packetBytesRead_; }

private:
    enum class State { Searching, Frames };
    State state_ = State::Searching;
    bool formatKnown_ = false;
    std::uint32_t streamKey_ = 0;
    std::uint64_t packetsRead_ = 0;
    std::uint64_t packetBytesRead_ = 0;
    std::vector<AudioStreamPacketDescription> descriptions_;

    // The offset of a confirmed frame in `bytes` at or after `from`, or where
    // the search must wait for more bytes (with `waiting` set).
    std::size_t findConfirmedFrame(std::span<const std::uint8_t> bytes, std::size_t from, bool& waiting) const;
    // Hands out the whole frames from `offset` on and moves it past them.
    void takeFrames(std::span<const std::uint8_t> bytes, std::size_t& offset, AudioStreamOutput& output);
};

}  // namespace velora::platform::media
