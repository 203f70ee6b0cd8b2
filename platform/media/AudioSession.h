#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/media/AudioFormat.h"

namespace velora::platform::media {

// The process's audio session: its category, whether it is active, and the
// interruptions (a call, another player) that the system announces. Here no
// other program takes the sound, so interruptions are scripted: begin and end
// tell the listener on the main run loop, as the platform does. An
// interruption deactivates the session. Both the C-style calls and the
// named categories reach the same state. Thread-safe.
class AudioSession {
public:
    using InterruptionListener = std::function<void(std::uint32_t interruptionState)>;
    static constexpr std::uint32_t kAudioSessionBeginInterruption = 1;
    static constexpr std::uint32_t kAudioSessionEndInterruption = 0;
    static constexpr std::uint32_t kAudioSessionCategory_MediaPlayback = fourCharCode("medi");
    static constexpr std::uint32_t kAudioSessionCategory_SoloAmbientSound = fourCharCode("solo");
    static constexpr std::uint32_t kAudioSessionCategory_AmbientSound = fourCharCode("ambi");
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr OSStatus kAudioSessionUnsupportedPropertyError = static_cast<OSStatus>(fourCharCode("pty?"));

    static AudioSession& sharedInstance();

    // The listener replaces any earlier one.
    OSStatus initialize(InterruptionListener listener);
    // kAudioSessionCategory_* codes; UnsupportedProperty for others.
    OSStatus setCategory(std::uint32_t category);
    std::uint32_t category() const;
    // The named categories; false for a name it does not know.
    bool setCategory(const std::string& name);
    std::string categoryName() const;
    OSStatus setActive(bool active);
    bool isActive() const;

    void beginInterruption();
    void endInterruption();

private:
    mutable std::mutex mutex_;
    InterruptionListener listener_;
    std::uint32_t category_ = kAudioSessionCategory_SoloAmbientSound;
    bool active_ = false;

    void announce(std::uint32_t state);
};

}  // namespace velora::platform::media
