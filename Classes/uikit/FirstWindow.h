#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// The application's first window, which screens shut to touches while a
// request they wait for is under way. Main thread.
class FirstWindow {
public:
    // Nothing without a window.
    static void takeTouches(bool takes);
};

}  // namespace velora::app
