#pragma once

#include <functional>

#include "Classes/Namespace.h"

namespace velora::app {

// What the sign-in screens tell the shell above them: the application
// installs the hooks (ApplicationHooks). While a hook is unset its call does
// nothing. Main thread.
class SignInHooks {
public:
    struct Hooks {
        // The password sign-in is about to show: the master list's used-space
        // bar shows full until a user's sizes come.
        std::function<void()> signInShowing;
        // A sign-in completed: the signed-in session starts (SignedInSession).
        std::function<void()> signedIn;
    };

    SignInHooks() = delete;

    static void install(Hooks hooks);

    static void signInShowing();
    static void signedIn();
};

}  // namespace velora::app
