/*
 * Forwards each sign-in event to the hook set held by InstalledHooks, passing the member pointer
 * that selects which function to call.
 */
#include "Classes/shell/signin/SignInHooks.h"

#include <utility>

#include "platform/foundation/InstalledHooks.h"

namespace velora::app {

void SignInHooks::install(Hooks hooks) { InstalledHooks<Hooks>::install(std::move(hooks)); }

void SignInHooks::signInShowing() { InstalledHooks<Hooks>::call(&Hooks::signInShowing); }

void SignInHooks::signedIn() { InstalledHooks<Hooks>::call(&Hooks::signedIn); }

}  // namespace velora::app
