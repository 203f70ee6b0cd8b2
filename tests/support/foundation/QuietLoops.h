#pragma once

#include <chrono>
#include <initializer_list>

#include "platform/foundation/RunLoop.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The main run loop and the worker loops given, all with nothing ready: what
// they were to do with what they had is done, the tasks they posted to each
// other included. A test that checks that something did not happen lets the
// loops that would carry it settle first; what still comes over a socket or
// from another thread is for a wait of its own. Called on the main thread.
class QuietLoops {
public:
    // At this moment: the main loop has no task or timer ready and each
    // worker waits idle.
    static bool quiet(std::initializer_list<RunLoop*> workers = {});
    // Serves the main loop until they are quiet; false when still busy after `timeout`.
    static bool settle(std::initializer_list<RunLoop*> workers = {},
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));
};

}  // namespace velora::testsupport
