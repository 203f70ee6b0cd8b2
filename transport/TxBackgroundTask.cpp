#include "transport/TxBackgroundTask.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "transport/Namespace.h"

namespace velora::transport {

bool TxBackgroundTask::applies() const { return shouldContinue_ && Device::current().isMultitaskingSupported(); }

void TxBackgroundTask::begin(std::function<void()> cancelRequest) {
    if (!applies() || *identifier_ != UIBackgroundTaskInvalid) return;
    SharedIdentifier identifier = identifier_;
    *identifier_ = UIApplication::sharedApplication().beginBackgroundTask([identifier, cancelRequest] {
        if (*identifier == UIBackgroundTaskInvalid) return;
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
    UIBackgroundTaskIdentifier held = identifier->exchange(UIBackgroundTaskInvalid);
    if (held != UIBackgroundTaskInvalid) UIApplication::sharedApplication().endBackgroundTask(held);
}

}  // namespace velora::transport
