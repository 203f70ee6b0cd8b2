/*
 * Passes the session's playback requests on to the Hooks last handed to install, so the session
 * needs no link to the player classes and works before any are installed.
 */
#include "Classes/session/MusicPlayback.h"

#include <utility>

#include "platform/foundation/InstalledHooks.h"

namespace velora::app {

void MusicPlayback::install(Hooks hooks) { InstalledHooks<Hooks>::install(std::move(hooks)); }

void MusicPlayback::stopPlay() { InstalledHooks<Hooks>::call(&Hooks::stopPlay); }

void MusicPlayback::playStream(const std::optional<Url>& url) { InstalledHooks<Hooks>::call(&Hooks::playStream, url); }

void MusicPlayback::stopAndClearAll() { InstalledHooks<Hooks>::call(&Hooks::stopAndClearAll); }

}  // namespace velora::app
