/*
 * Keeps one process-wide maker and asks it for players; as a function-local static it exists
 * before its first use, whatever the order of static initialisation.
 */
#include "Classes/session/AudioStreamPlayer.h"

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

AudioStreamPlayer::Maker& installedMaker() {
    static AudioStreamPlayer::Maker maker;
    return maker;
}

}  // namespace

std::shared_ptr<AudioStreamPlayer> AudioStreamPlayer::initWithURL(const Url& url) {
    const Maker& maker = installedMaker();
    return maker ? maker(url) : nullptr;
}

void AudioStreamPlayer::installMaker(Maker maker) { installedMaker() = std::move(maker); }

}  // namespace velora::app
