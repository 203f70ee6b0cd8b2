#pragma once

#include <functional>
#include <memory>

#include "Classes/sharing/oauth/Oa1ServiceTicket.h"
#include "platform/foundation/Error.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Whom a fetcher tells its outcome: a delegate, not owned, and the two
// operations it chose, sent only while the delegate lives. A finished fetch
// gets the ticket and the reply bytes, also for a reply of status 400 or
// more; a failed one the ticket and the platform's error (or none).
struct Oa1FetchDelegate {
    std::weak_ptr<const void> delegate;
    std::function<void(const Oa1ServiceTicket&, const Bytes&)> didFinish;
    std::function<void(const Oa1ServiceTicket&, const ErrorRef&)> didFail;

    void finish(const Oa1ServiceTicket& ticket, const Bytes& data) const;
    void fail(const Oa1ServiceTicket& ticket, const ErrorRef& error) const;
};

}  // namespace velora::app
