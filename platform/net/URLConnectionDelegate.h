#pragma once

#include <optional>

#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class URLConnection;

// What a URL connection reports, on the thread that started it. Every
// operation is optional (the defaults accept and ignore). After
// didFailWithError or didFinishLoading nothing more is reported.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;

    // Before each request goes out: first with no redirect response, then for
    // each redirect. The answer is the request to send; nullopt refuses the
    // redirect, and the redirect response becomes the reply.
    virtual std::optional<URLRequest> willSendRequest(URLConnection&, const URLRequest& request,
                                                      const URLResponseRef& /*redirectResponse*/) {
        return request;
    }
    virtual void didReceiveResponse(URLConnection&, const URLResponseRef&) {}
    virtual void didReceiveData(URLConnection&, const Bytes&) {}
    virtual void didFailWithError(URLConnection&, const ErrorRef&) {}
    virtual void didFinishLoading(URLConnection&) {}
};

}  // namespace velora::platform::net
