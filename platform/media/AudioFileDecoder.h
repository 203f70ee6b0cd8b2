#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/media/MediaSource.h"
#include "platform/media/SampleConverter.h"

namespace velora::platform::media {

// Decodes the audio of a whole local file (MP3, AAC and M4A, WAV, AIFF, CAF,
// AMR) with libavformat and libavcodec into interleaved floats, for the
// audio player. Other containers and codecs are refused. Not thread-safe.
class AudioFileDecoder {
public:
    enum class Status { Ok, End, Failed };

    // Null, with `error` set, for a file it cannot read or does not play.
    static std::unique_ptr<AudioFileDecoder> open(std::unique_ptr<MediaSource> source, ErrorRef* error);

    double sampleRate() const { return sampleRate_; }
    std::uint32_t channels() const { return channels_; }
    double duration() const { return duration_; }

    // Appends at least `frames` frames to `out`, fewer at the end of the
    // file (End) or when a packet does not decode (Failed).
    Status read(std::vector<float>& out, std::size_t frames);
    bool seek(double seconds);

private:
    AudioFileDecoder(std::unique_ptr<MediaSource> source, int stream, CodecContextPtr codec);

    std::unique_ptr<MediaSource> source_;
    int stream_;
    CodecContextPtr codec_;
    double sampleRate_;
    std::uint32_t channels_;
    double duration_;
    SampleConverter converter_;
    PacketPtr packet_;
    FramePtr frame_;
    bool inputEnded_ = false;

    Status receive(std::vector<float>& out);
};

}  // namespace velora::platform::media
