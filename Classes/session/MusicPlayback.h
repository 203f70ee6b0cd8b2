#pragma once

#include <functional>
#include <optional>

#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The music players live with the music screens, above the session; the
// session stops and starts them through these hooks, which the application
// installs from the media folder (MusicPlayerSlots::playbackHooks). While a
// hook is unset its call does nothing: without the music screens nothing
// plays. Main thread.
class MusicPlayback {
public:
    struct Hooks {
        // Stops both players; the stream player stays in its slot.
        std::function<void()> stopPlay;
        // Stops both players, empties the stream slot and, for an address,
        // plays it in a new stream player.
        std::function<void(const std::optional<Url>&)> playStream;
        // Stops both players and empties both slots (every sign-out).
        std::function<void()> stopAndClearAll;
    };

    MusicPlayback() = delete;

    static void install(Hooks hooks);

    static void stopPlay();
    static void playStream(const std::optional<Url>& url);
    static void stopAndClearAll();
};

}  // namespace velora::app
