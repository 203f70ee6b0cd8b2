/*
 * Chooses and creates the sink that sound is played to, and keeps one process-wide volume. The
 * volume is atomic, so it can change while another thread scales samples.
 */
#include "platform/media/AudioOutput.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>

#include "platform/media/NullAudioSink.h"
#include "platform/media/SdlAudioSink.h"

namespace velora::platform::media {

namespace {

std::atomic<float>& outputVolume() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static std::atomic<float> volume{1.0f};
    return volume;
}

}  // namespace

float AudioOutput::volume() { return outputVolume().load(); }

void AudioOutput::setVolume(float volume) { outputVolume().store(std::clamp(volume, 0.0f, 1.0f)); }

void AudioOutput::applyVolume(std::vector<float>& samples, float gain) {
    const float scale = gain * volume();
    // A volume of 0.5 and a gain of 0.5 scale by 0.25; a product of 1 or more leaves the samples
    // untouched.
    if (scale < 1.0f) {
        for (float& sample : samples) sample *= scale;
    }
}

AudioOutput::Kind AudioOutput::fromSetting() {
    const char* setting = std::getenv("VELORA_AUDIO_OUTPUT");
    if (setting && std::string_view(setting) == "null") return Kind::PacedNull;
    if (setting && std::string_view(setting) == "device") return Kind::Device;
    if (setting && std::string_view(setting) == "unpaced") return Kind::UnpacedNull;
    return std::getenv("CI") ? Kind::PacedNull : Kind::Device;
}

std::unique_ptr<AudioSink> AudioOutput::makeSink(Kind kind, double sampleRate, std::uint32_t channels) {
    if (kind == Kind::Device) {
        if (auto device = SdlAudioSink::open(sampleRate, channels)) return device;
    }
    // A device that failed to open arrives here still as Device, so its replacement is paced.
    return std::make_unique<NullAudioSink>(sampleRate, channels, kind != Kind::UnpacedNull);
}

}  // namespace velora::platform::media
