#pragma once

#include <memory>

#include "platform/net/HTTPReadStream.h"
#include "platform/net/URLProtocol.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The loading system's own handler of "http" and "https" loads, used when no
// registered protocol takes a request: one exchange over an HTTP read stream
// scheduled on the loading thread's run loop. A redirect (301, 302, 303 or
// 307 with a "Location") is reported as such, not followed: the loading
// system decides. 303, and 301 or 302 after a POST, go on as a GET without a
// body, as browsers do.
class HTTPURLProtocol : public URLProtocol {
public:
    static constexpr const char* kClassName = "HTTPURLProtocol";

    static bool canInitWithRequest(const URLRequest& request);
    static URLRequest canonicalRequestForRequest(const URLRequest& request) { return request; }

    HTTPURLProtocol(const URLRequest& request, std::shared_ptr<URLProtocolClient> client);
    ~HTTPURLProtocol() override;

    void startLoading() override;
    void stopLoading() override;

private:
    HTTPReadStreamRef stream_;
    URLResponseRef response_;
    bool done_ = false;

    // Methods whose requests announce a length even for an empty body.
    static bool methodCarriesBody(const std::string& method);
    void handleEvent(int event);
    bool readResponseHead();
    std::optional<URLRequest> redirectRequest() const;
    void passOnBody();
    void finish();
    void fail(const ErrorRef& error);
    void closeStream();
};

}  // namespace velora::platform::net
