#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "platform/media/AudioSink.h"

namespace velora::platform::media {

// The machine's sound device through SDL2's queued audio.
class SdlAudioSink final : public AudioSink {
public:
    // Null when SDL finds no device that opens.
    static std::unique_ptr<SdlAudioSink> open(double sampleRate, std::uint32_t channels);
    ~SdlAudioSink() override;

    void write(const float* samples, std::size_t frames) override;
    std::uint64_t writtenFrames() const override { return written_; }
    std::uint64_t playedFrames() override;
    void pause() override;
    void resume() override;
    void reset() override;
    TimePoint whenBuffered(std::uint64_t frames) override;

private:
    SdlAudioSink(SDL_AudioDeviceID device, double sampleRate, std::uint32_t channels);

    SDL_AudioDeviceID device_;
    double sampleRate_;
    std::uint32_t frameBytes_;
    std::uint64_t written_ = 0;
    bool playing_ = false;
};

}  // namespace velora::platform::media
