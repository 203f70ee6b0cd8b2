#pragma once

#include <functional>

#include "platform/foundation/Clock.h"

namespace velora::platform {

// How long each pass of the run loops on one thread worked, their wait for
// events left out: what a frame of the screen waits for while the main
// thread is busy. A loop runs on its own thread, so the observer belongs to
// the thread that installs it.
class RunLoopPasses {
public:
    using Observer = std::function<void(Duration worked)>;

    // Null for none. The calling thread's loops only.
    static void observe(Observer observer);

    // The loop's side, at the end of each pass.
    static bool isObserved();
    static void passEnded(Duration worked);
};

}  // namespace velora::platform
