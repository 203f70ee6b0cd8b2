/*
 * Passes each request of the settings sheet to the installed set of hooks, with a null guide as
 * the answer when there is no hook to make one.
 */
#include "Classes/shell/settings/SettingsHooks.h"

#include <utility>

#include "platform/foundation/InstalledHooks.h"

namespace velora::app {

void SettingsHooks::install(Hooks hooks) { InstalledHooks<Hooks>::install(std::move(hooks)); }

std::shared_ptr<UIViewController> SettingsHooks::makeGuide() {
    return InstalledHooks<Hooks>::callOr<std::shared_ptr<UIViewController>>(nullptr, &Hooks::makeGuide);
}

void SettingsHooks::clearTransferCount() { InstalledHooks<Hooks>::call(&Hooks::clearTransferCount); }

}  // namespace velora::app
