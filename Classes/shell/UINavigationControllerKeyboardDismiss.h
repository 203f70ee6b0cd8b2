#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// Every navigation controller of the application lets the keyboard hide
// when a field inside a modal form sheet gives it up (the platform would
// keep it up there). install() once at launch; no code asks
// disablesAutomaticKeyboardDismissal itself but the platform. Main thread.
class UINavigationControllerKeyboardDismiss {
public:
    UINavigationControllerKeyboardDismiss() = delete;

    static bool disablesAutomaticKeyboardDismissal() { return false; }
    static void install();
};

}  // namespace velora::app
