/*
 * Retests all loops together while serving the main one, so work that a worker posts back runs
 * before the wait can end.
 */
#include "support/foundation/QuietLoops.h"

#include <algorithm>

namespace velora::testsupport {

bool QuietLoops::quiet(std::initializer_list<RunLoop*> workers) {
    // Without workers only the main loop counts.
    return !RunLoop::main().hasWorkReady() &&
           std::ranges::all_of(workers, [](RunLoop* worker) { return worker->isIdle(); });
}

bool QuietLoops::settle(std::initializer_list<RunLoop*> workers, std::chrono::milliseconds timeout) {
    return RunLoop::main().runUntil([&] { return quiet(workers); }, timeout);
}

}  // namespace velora::testsupport
