/*
 * Installs hooks that keep the transport's background tasks in a map, by identifier, and its
 * activity indicator in an atomic flag. The lock guards the map and the last identifier. The hooks
 * hold a bare pointer to this object, and the destructor replaces them with empty ones.
 */
#include "support/transport/RecordingApplication.h"

#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

RecordingApplication::RecordingApplication() {
    TxUserInterfaceHooks::install(
        {.beginBackgroundTask = [this](std::function<void()> expiration) {
             std::lock_guard guard(lock_);
             // Counts up before use, so no task gets the invalid identifier that `lastTask_`
             // starts from.
             tasks_[++lastTask_] = std::move(expiration);
             return lastTask_;
         },
         .endBackgroundTask = [this](Identifier identifier) {
             std::lock_guard guard(lock_);
             tasks_.erase(identifier);
         },
         .setNetworkActivityIndicatorVisible = [this](bool visible) { indicatorVisible_ = visible; },
         .presentAuthenticationDialog = nullptr});
}

RecordingApplication::~RecordingApplication() { TxUserInterfaceHooks::install({}); }

std::size_t RecordingApplication::outstandingBackgroundTaskCount() const {
    std::lock_guard guard(lock_);
    return tasks_.size();
}

void RecordingApplication::expireBackgroundTasks() {
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard guard(lock_);
        for (auto& [identifier, handler] : tasks_) {
            // Takes the handler but leaves the entry: the task stays outstanding until it is
            // ended, and a second expiry does not run its handler again.
            if (handler) handlers.push_back(std::exchange(handler, nullptr));
        }
    }
    // Outside the lock: a handler ends its task.
    for (auto& handler : handlers) performOnMain(std::move(handler));
}

}  // namespace velora::testsupport
