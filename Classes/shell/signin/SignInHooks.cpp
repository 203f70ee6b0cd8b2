#include "Classes/shell/signin/SignInHooks.h"

#include <utility>

namespace velora::app {

namespace {

SignInHooks::Hooks& installed() {
    static SignInHooks::Hooks hooks;
    return hooks;
}

}  // namespace

void SignInHooks::install(Hooks hooks) { installed() = std::move(hooks); }

void SignInHooks::signInShowing() {
    if (installed().signInShowing) installed().signInShowing();
}

void SignInHooks::signedIn() {
    if (installed().signedIn) installed().signedIn();
}

}  // namespace velora::app
