/*
 * Counts icons in flight and switches playback to one song when the count returns to zero. land
 * then calls startStream, which stops and drops both shared players before it installs a new
 * stream player and puts the song's name in the app context. Each land needs an earlier takeOff,
 * or the count passes below zero.
 */
#include "Classes/filemanager/folderlist/MusicIconFlights.h"

#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr int kMusicFileStyle = 2;

}  // namespace

bool MusicIconFlights::isStreamable(const CloudFileModel& file) {
    return Value(file.fileStyleString()).intValue() == kMusicFileStyle &&
           AudioStreamPlayer::streamAddress(file.filePresentURL()).has_value();
}

void MusicIconFlights::land(const CloudFileModel& song) {
    // After three takeOffs the landings count 2, 1, 0, and the third starts its song.
    if (--inFlight_ == 0) startStream(song);
}

void MusicIconFlights::startStream(const CloudFileModel& song) {
    const auto address = AudioStreamPlayer::streamAddress(song.filePresentURL());
    // Leaving before the players are touched keeps the present music going.
    if (!address) return;
    if (const auto& streamer = MusicPlayerSlots::streamPlayer()) streamer->stop();
    MusicPlayerSlots::setStreamPlayer(nullptr);
    if (const auto& local = MusicPlayerSlots::localPlayer()) local->stop();
    MusicPlayerSlots::setLocalPlayer(nullptr);
    auto streamer = AudioStreamPlayer::initWithURL(*address);
    MusicPlayerSlots::setStreamPlayer(streamer);
    streamer->start();
    streamer->setCurrentMusicName(song.fileWebNameString());
    auto& context = AppContextManagement::shareAppContextManagement();
    context.setIsNetWorkMusicPlay(true);
    context.setPlayMusicNmae(song.fileWebNameString());
}

}  // namespace velora::app
