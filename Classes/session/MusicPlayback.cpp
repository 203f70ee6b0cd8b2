#include "Classes/session/MusicPlayback.h"

#include <utility>

namespace velora::app {

namespace {

MusicPlayback::Hooks& installed() {
    static MusicPlayback::Hooks hooks;
    return hooks;
}

}  // namespace

void MusicPlayback::install(Hooks hooks) { installed() = std::move(hooks); }

void MusicPlayback::stopPlay() {
    if (installed().stopPlay) installed().stopPlay();
}

void MusicPlayback::playStream(const std::optional<Url>& url) {
    if (installed().playStream) installed().playStream(url);
}

void MusicPlayback::stopAndClearAll() {
    if (installed().stopAndClearAll) installed().stopAndClearAll();
}

}  // namespace velora::app
