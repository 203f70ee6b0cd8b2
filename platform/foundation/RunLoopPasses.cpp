#include "platform/foundation/RunLoopPasses.h"

#include <utility>

namespace velora::platform {

namespace {

thread_local RunLoopPasses::Observer observer;

}  // namespace

void RunLoopPasses::observe(Observer newObserver) { observer = std::move(newObserver); }

bool RunLoopPasses::isObserved() { return static_cast<bool>(observer); }

void RunLoopPasses::passEnded(Duration worked) {
    // A copy, so that an observer may replace itself.
    if (const Observer current = observer) current(worked);
}

}  // namespace velora::platform
