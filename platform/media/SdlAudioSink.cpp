/*
 * Plays interleaved floats by queueing them on an SDL device, which plays them in the background.
 * The position is not reported by the device but worked out: written_ counts the frames queued,
 * and what SDL still has in its queue is subtracted. The device starts paused, as playing_ does,
 * so nothing sounds until resume().
 */
#include "platform/media/SdlAudioSink.h"

#include <chrono>

namespace velora::platform::media {

std::unique_ptr<SdlAudioSink> SdlAudioSink::open(double sampleRate, std::uint32_t channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(sampleRate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        // SDL counts initialisations of a subsystem, so each successful one needs its own quit,
        // here or in the destructor.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlAudioSink>(new SdlAudioSink(device, sampleRate, channels));
}

SdlAudioSink::SdlAudioSink(SDL_AudioDeviceID device, double sampleRate, std::uint32_t channels)
    : device_(device), sampleRate_(sampleRate), frameBytes_(channels * sizeof(float)) {}

SdlAudioSink::~SdlAudioSink() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::write(const float* samples, std::size_t frames) {
    // Frames that SDL refuses are not counted, or playedFrames() would report them as played.
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * frameBytes_)) == 0) written_ += frames;
}

std::uint64_t SdlAudioSink::playedFrames() {
    // With 48000 frames written and 8192 bytes queued in stereo (8 bytes a frame), 1024 frames
    // wait and 46976 have left the queue.
    return written_ - SDL_GetQueuedAudioSize(device_) / frameBytes_;
}

void SdlAudioSink::pause() {
    SDL_PauseAudioDevice(device_, 1);
    playing_ = false;
}

void SdlAudioSink::resume() {
    SDL_PauseAudioDevice(device_, 0);
    playing_ = true;
}

void SdlAudioSink::reset() {
    pause();
    SDL_ClearQueuedAudio(device_);
    written_ = 0;
}

TimePoint SdlAudioSink::whenBuffered(std::uint64_t frames) {
    const TimePoint now = Clock::current().now();
    const std::uint64_t buffered = bufferedFrames();
    // While paused the queue does not shrink, so there is no later time to work out. Otherwise, at
    // 48000 Hz with 24000 frames buffered and 4800 asked for, the answer is 0.4 seconds from now.
    if (!playing_ || buffered <= frames) return now;
    return now + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(double(buffered - frames) / sampleRate_));
}

}  // namespace velora::platform::media
