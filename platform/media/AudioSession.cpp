/*
 * Keeps the process's one audio session: its category, whether it is active, and the listener told
 * of interruptions. It records these settings and passes on announcements; nothing here touches an
 * output. The state stands under one mutex, which is released before the listener is posted to the
 * main run loop, so the listener may call the session.
 */
#include "platform/media/AudioSession.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace velora::platform::media {

namespace {

struct NamedCategory {
    std::uint32_t code;
    const char* name;
};
constexpr NamedCategory kCategories[] = {
    {AudioSession::kAudioSessionCategory_MediaPlayback, AudioSession::kCategoryPlayback},
    {AudioSession::kAudioSessionCategory_SoloAmbientSound, AudioSession::kCategorySoloAmbient},
    {AudioSession::kAudioSessionCategory_AmbientSound, AudioSession::kCategoryAmbient},
};

}  // namespace

AudioSession& AudioSession::sharedInstance() {
    static AudioSession* session = new AudioSession();  // lives for the process
    return *session;
}

OSStatus AudioSession::initialize(InterruptionListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
    return kNoErr;
}

OSStatus AudioSession::setCategory(std::uint32_t category) {
    for (const auto& known : kCategories) {
        if (known.code == category) {
            std::lock_guard lock(mutex_);
            category_ = category;
            return kNoErr;
        }
    }
    // An unknown code leaves the category as it was.
    return kAudioSessionUnsupportedPropertyError;
}

std::uint32_t AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::setCategory(const std::string& name) {
    for (const auto& known : kCategories) {
        if (name == known.name) return setCategory(known.code) == kNoErr;
    }
    return false;
}

std::string AudioSession::categoryName() const {
    const std::uint32_t current = category();
    for (const auto& known : kCategories) {
        if (known.code == current) return known.name;
    }
    return {};
}

OSStatus AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    active_ = active;
    return kNoErr;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

// The session is marked inactive before the listener is told. endInterruption() does not turn it
// on again; that takes a call of setActive(true).
void AudioSession::beginInterruption() {
    setActive(false);
    announce(kAudioSessionBeginInterruption);
}

void AudioSession::endInterruption() { announce(kAudioSessionEndInterruption); }

void AudioSession::announce(std::uint32_t state) {
    InterruptionListener listener;
    {
        std::lock_guard lock(mutex_);
        // The copy goes with the posted task, so a later initialize() does not change who hears
        // this one.
        listener = listener_;
    }
    if (listener) RunLoop::main().post([listener = std::move(listener), state] { listener(state); });
}

}  // namespace velora::platform::media
