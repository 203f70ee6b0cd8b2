/*
 * Asks the application for background time through its hooks and gives it back once, whether the
 * request finishes or the time runs out.
 */
#include "transport/TxBackgroundTask.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "transport/Namespace.h"

namespace velora::transport {

bool TxBackgroundTask::applies() const { return shouldContinue_ && Device::current().isMultitaskingSupported(); }

void TxBackgroundTask::begin(std::function<void()> cancelRequest) {
    if (!applies() || *identifier_ != kInvalid) return;
    const auto begin = TxUserInterfaceHooks::installed().beginBackgroundTask;
    if (!begin) return;
    SharedIdentifier identifier = identifier_;
    *identifier_ = begin([identifier, cancelRequest] {
        if (*identifier == kInvalid) return;
        // Ended before the request is cancelled, so that a finish this leads to finds kInvalid and
        // does nothing.
        end(identifier);
        cancelRequest();
    });
}

void TxBackgroundTask::endOnMainThread() {
    if (!applies()) return;
    SharedIdentifier identifier = identifier_;
    performOnMain([identifier] { end(identifier); });
}

void TxBackgroundTask::end(const SharedIdentifier& identifier) {
    // The exchange gives the identifier to one caller only, so finish and expiry cannot both end
    // the task.
    const Identifier held = identifier->exchange(kInvalid);
    if (held == kInvalid) return;
    if (const auto endTask = TxUserInterfaceHooks::installed().endBackgroundTask) endTask(held);
}

}  // namespace velora::transport
