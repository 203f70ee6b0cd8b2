#pragma once

#include <memory>

#include "Classes/session/AudioStreamPlayer.h"
#include "platform/media/AudioPlayer.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The two process-wide music players of the music screens: the stream player
// of cloud music and the local-file player. The music screens fill them;
// sign-outs and Common's streamed play stop and clear them. Both start
// empty. Main thread only.
class MusicPlayerSlots {
public:
    MusicPlayerSlots() = delete;

    static const std::shared_ptr<AudioStreamPlayer>& streamPlayer();
    static void setStreamPlayer(std::shared_ptr<AudioStreamPlayer> player);
    static const std::shared_ptr<AudioPlayer>& localPlayer();
    static void setLocalPlayer(std::shared_ptr<AudioPlayer> player);

    // What every sign-out does: when either slot holds a player, stops both
    // players and empties both slots.
    static void stopAndClearAll();
};

}  // namespace velora::app
