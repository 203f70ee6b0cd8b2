#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/AudioSink.h"

namespace velora::platform::media {

// Which output a queue plays to. The setting VELORA_AUDIO_OUTPUT (an
// environment variable) names it: "device" (the sound device through SDL2),
// "null" (no sound, paced by the clock) or "unpaced" (no sound, as fast as
// it is decoded, for measuring). Without the setting, the null
// output is taken under CI (the variable CI is set) and the device elsewhere;
// a device that does not open falls back to the null output.
class AudioOutput {
public:
    enum class Kind { Device, PacedNull, UnpacedNull };

    static Kind fromSetting();
    static std::unique_ptr<AudioSink> makeSink(Kind kind, double sampleRate, std::uint32_t channels);

    // The system's output volume, 0 to 1, over every queue (the volume view
    // sets it); 1 at first. Any thread.
    static float volume();
    static void setVolume(float volume);
    // Scales decoded samples by the output volume times a player's own
    // `gain` (0 to 1).
    static void applyVolume(std::vector<float>& samples, float gain = 1);
};

}  // namespace velora::platform::media
