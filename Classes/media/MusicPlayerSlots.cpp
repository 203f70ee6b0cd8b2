/*
 * Keeps one stream player, one local player, a row and a source flag for the whole process, in
 * function-local statics reached through the four slot functions. The class methods go through
 * those, so there is one copy of the state. Stopping or clearing the players leaves the row and
 * the source flag as they were.
 */
#include "Classes/media/MusicPlayerSlots.h"

#include "platform/foundation/NotificationCenter.h"

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

std::shared_ptr<AudioStreamPlayer>& streamSlot() {
    static std::shared_ptr<AudioStreamPlayer> slot;
    return slot;
}

std::shared_ptr<AudioPlayer>& localSlot() {
    static std::shared_ptr<AudioPlayer> slot;
    return slot;
}

int& playIndexSlot() {
    static int row = -1;
    return row;
}

bool& localSourceSlot() {
    static bool local = false;
    return local;
}

}  // namespace

const std::shared_ptr<AudioStreamPlayer>& MusicPlayerSlots::streamPlayer() { return streamSlot(); }

// Replaces the pointer without calling stop() on the player that was there.
void MusicPlayerSlots::setStreamPlayer(std::shared_ptr<AudioStreamPlayer> player) { streamSlot() = std::move(player); }

const std::shared_ptr<AudioPlayer>& MusicPlayerSlots::localPlayer() { return localSlot(); }

void MusicPlayerSlots::setLocalPlayer(std::shared_ptr<AudioPlayer> player) { localSlot() = std::move(player); }

void MusicPlayerSlots::playLocal() {
    if (!localSlot()) return;
    localSlot()->play();
    NotificationCenter::defaultCenter().post(kPlaybackChangedNotification);
}

int MusicPlayerSlots::playIndex() { return playIndexSlot(); }

void MusicPlayerSlots::setPlayIndex(int row) { playIndexSlot() = row; }

bool MusicPlayerSlots::isLocalMusicSource() { return localSourceSlot(); }

void MusicPlayerSlots::setLocalMusicSource(bool local) { localSourceSlot() = local; }

void MusicPlayerSlots::stopAndClearAll() {
    if (streamSlot()) streamSlot()->stop();
    if (localSlot()) localSlot()->stop();
    streamSlot().reset();
    localSlot().reset();
    // Posted after both slots are empty, so a watcher that looks at them finds no player.
    NotificationCenter::defaultCenter().post(kPlaybackChangedNotification);
}

void MusicPlayerSlots::stopPlay() {
    if (streamSlot() && streamSlot()->isPlaying()) streamSlot()->stop();
    if (localSlot()) {
        localSlot()->stop();
        localSlot().reset();
    }
}

void MusicPlayerSlots::playStream(const std::optional<Url>& url) {
    stopPlay();
    // stopPlay leaves the stream player in its slot and skips stop() for one that is not playing,
    // so it is stopped and dropped here in either case.
    if (streamSlot()) {
        streamSlot()->stop();
        streamSlot().reset();
    }
    if (!url) return;
    streamSlot() = AudioStreamPlayer::initWithURL(*url);
    if (streamSlot()) streamSlot()->start();
}

MusicPlayback::Hooks MusicPlayerSlots::playbackHooks() {
    return {.stopPlay = stopPlay, .playStream = playStream, .stopAndClearAll = stopAndClearAll};
}

}  // namespace velora::app
