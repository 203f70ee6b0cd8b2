#pragma once

#include <memory>
#include <optional>

#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/session/MusicPlayback.h"
#include "platform/foundation/Url.h"
#include "platform/media/AudioPlayer.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The process-wide music slots of the music screens: the stream player of
// cloud music, the local-file player, the row of the playing item in the
// list that started it (-1 none) and whether the current track is a local
// file. The music screens fill them; sign-outs and Common's streamed play
// stop and clear the players. The players start empty. Main thread only.
class MusicPlayerSlots {
public:
    // Posted (no sender) when the local player starts and when a sign-out
    // empties the slots: what a watcher that sleeps while nothing plays
    // wakes for. A stream player tells its own changes.
    static constexpr const char* kPlaybackChangedNotification = "MusicPlaybackChangedNotification";

    MusicPlayerSlots() = delete;

    static const std::shared_ptr<AudioStreamPlayer>& streamPlayer();
    static void setStreamPlayer(std::shared_ptr<AudioStreamPlayer> player);
    static const std::shared_ptr<AudioPlayer>& localPlayer();
    static void setLocalPlayer(std::shared_ptr<AudioPlayer> player);
    // Plays the local player, when there is one, and tells the watchers.
    static void playLocal();

    static int playIndex();
    static void setPlayIndex(int row);
    static bool isLocalMusicSource();
    static void setLocalMusicSource(bool local);

    // What every sign-out does: when either slot holds a player, stops both
    // players and empties both slots; the watchers are told either way.
    static void stopAndClearAll();
    // Common's stop: stops the playing stream player, which stays in its
    // slot, and stops and drops the local player.
    static void stopPlay();
    // Common's streamed play: stopPlay, then the stream player is stopped and
    // dropped, and an address plays in a new one.
    static void playStream(const std::optional<Url>& url);

    // The session's hooks onto these slots (MusicPlayback).
    static MusicPlayback::Hooks playbackHooks();
};

}  // namespace velora::app
