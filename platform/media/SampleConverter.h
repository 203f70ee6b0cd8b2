#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/FfmpegHandles.h"

namespace velora::platform::media {

// Turns decoded frames of any sample format, rate and channel layout into
// interleaved 32-bit floats at one rate and channel count (libswresample).
// Float frames already at that rate and layout, what the MP3 and AAC decoders
// give, are interleaved directly. Follows changes of the input's format
// between frames. Not thread-safe.
class SampleConverter {
public:
    SampleConverter(double outputRate, std::uint32_t outputChannels);
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // Appends the frame's samples, converted, to `out`; false on failure.
    bool convert(const AVFrame& frame, std::vector<float>& out);
    // Appends what the resampler still holds (at the end of a stream).
    void drain(std::vector<float>& out);
    void reset();

private:
    int outputRate_;
    std::uint32_t outputChannels_;
    ResamplerPtr resampler_;
    int inputRate_ = 0;
    int inputFormat_ = -1;
    AVChannelLayout inputLayout_{};
    AVChannelLayout outputLayout_{};

    bool needsResampler(const AVFrame& frame) const;
    void interleave(const AVFrame& frame, std::vector<float>& out) const;
    bool configureFor(const AVFrame& frame);
    bool run(const std::uint8_t** input, int inputSamples, std::vector<float>& out);
};

}  // namespace velora::platform::media
