#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/AudioStreamReader.h"
#include "platform/media/Mp4AudioTrack.h"

namespace velora::platform::media {

// Reads MPEG-4 audio files (M4A) laid out for streaming: the "moov" box is
// read whole (within a limit), then the samples of its first AAC track go out
// as packets while the "mdat" box streams by. A file whose media data comes
// before its "moov" cannot be streamed: NotOptimized.
class Mp4StreamReader final : public AudioStreamReader {
public:
    ReadResult read(std::span<const std::uint8_t> bytes, std::int64_t position, AudioStreamOutput& output) override;
    void discontinuity() override {}
    OSStatus seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) override;
    std::size_t maxPendingBytes() const override { return kLargestMovieBox + 16; }

private:
    static constexpr std::uint32_t kLargestMovieBox = 32 * 1024 * 1024;
    static constexpr std::uint32_t kLargestSample = 1024 * 1024;
    static constexpr std::uint32_t kLargestFileTypeBox = 4096;

    enum class State { BoxHeader, FileType, Movie, Skip, Samples, Trailer };
    State state_ = State::BoxHeader;
    std::uint64_t boxLeft_ = 0;
    std::uint32_t majorBrand_ = 0;
    Mp4AudioTrack track_;
    bool movieRead_ = false;
    bool formatKnown_ = false;
    std::size_t nextSample_ = 0;
    std::vector<AudioStreamPacketDescription> descriptions_;

    ReadResult step(std::span<const std::uint8_t> bytes, std::int64_t position, AudioStreamOutput& output);
    ReadResult readBoxHeader(std::span<const std::uint8_t> bytes);
    OSStatus readMovie(std::span<const std::uint8_t> moov);
    OSStatus announceFormat(std::span<const std::uint8_t> firstSample, AudioStreamOutput& output);
    ReadResult takeSamples(std::span<const std::uint8_t> bytes, std::int64_t position, AudioStreamOutput& output);
};

}  // namespace velora::platform::media
