#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// Every image picker the application presents keeps the orientation in
// which it was opened: pickers answer no when asked whether the screen may
// turn.
class NonrotatingImagePickers {
public:
    NonrotatingImagePickers() = delete;

    static void install();
};

}  // namespace velora::app
