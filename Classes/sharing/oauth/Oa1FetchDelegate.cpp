/*
 * Passes an outcome on, or drops it silently when the delegate is gone or the operation unset.
 */
#include "Classes/sharing/oauth/Oa1FetchDelegate.h"

#include "Classes/Namespace.h"

namespace velora::app {

void Oa1FetchDelegate::finish(const Oa1ServiceTicket& ticket, const Bytes& data) const {
    // Held until return, so the delegate outlives its operation.
    const auto alive = delegate.lock();
    if (alive && didFinish) didFinish(ticket, data);
}

void Oa1FetchDelegate::fail(const Oa1ServiceTicket& ticket, const ErrorRef& error) const {
    const auto alive = delegate.lock();
    if (alive && didFail) didFail(ticket, error);
}

}  // namespace velora::app
