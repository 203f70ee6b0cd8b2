#pragma once

#include <cassert>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Views, controls and the application's screen state belong to the main
// thread. A call from another thread is a programming error that the debug
// build stops at; the release build does not check.
inline void assertMainThread() { assert(RunLoop::isMainThread() && "view layer used off the main thread"); }

}  // namespace velora::platform::ui
