#pragma once

#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Value.h"
#include "transport/Namespace.h"

namespace velora::transport {

class TxHTTPRequest;
class TxProgressDelegate;

// What a request tells its delegate (and its coordinating queue), on the main
// thread. Every operation is optional: the request sends one only when
// respondsToSelector() answers yes for its name. By default a delegate
// answers yes for every operation below except "request:didReceiveData:",
// "request:willRedirectToURL:" and the two credential requests, whose
// presence changes what the request does (body bytes go to the delegate; a
// redirect or a challenge waits for the delegate's answer); a delegate that
// implements those overrides respondsToSelector() as well.
class TxHTTPRequestDelegate {
public:
    static constexpr const char* kRequestStarted = "requestStarted:";
    static constexpr const char* kDidReceiveResponseHeaders = "request:didReceiveResponseHeaders:";
    static constexpr const char* kWillRedirectToURL = "request:willRedirectToURL:";
    static constexpr const char* kRequestFinished = "requestFinished:";
    static constexpr const char* kRequestFailed = "requestFailed:";
    static constexpr const char* kRequestRedirected = "requestRedirected:";
    static constexpr const char* kDidReceiveData = "request:didReceiveData:";
    static constexpr const char* kAuthenticationNeeded = "authenticationNeededForRequest:";
    static constexpr const char* kProxyAuthenticationNeeded = "proxyAuthenticationNeededForRequest:";
    // The system's own progress fractions (0 to 1), sent on the network thread.
    static constexpr const char* kDownProgress = "request:DownProgress:";
    static constexpr const char* kUpProgress = "request:UpProgress:";

    virtual ~TxHTTPRequestDelegate() = default;

    virtual bool respondsToSelector(const std::string& selector) const;

    virtual void requestStarted(TxHTTPRequest&) {}
    virtual void requestDidReceiveResponseHeaders(TxHTTPRequest&, const DictRef&) {}
    virtual void requestWillRedirectToURL(TxHTTPRequest&, const std::string&) {}
    virtual void requestFinished(TxHTTPRequest&) {}
    virtual void requestFailed(TxHTTPRequest&) {}
    virtual void requestRedirected(TxHTTPRequest&) {}
    virtual void requestDidReceiveData(TxHTTPRequest&, const Bytes&) {}
    virtual void authenticationNeededForRequest(TxHTTPRequest&) {}
    virtual void proxyAuthenticationNeededForRequest(TxHTTPRequest&) {}
    virtual void requestDownProgress(TxHTTPRequest&, float) {}
    virtual void requestUpProgress(TxHTTPRequest&, float) {}
    // A selector a caller named in place of a standard one.
    virtual void performSelector(const std::string&, TxHTTPRequest&, const Value&) {}

    // Sends `selector` with the request and its argument (headers, URL text
    // or bytes, as the selector takes) to the matching operation.
    void perform(const std::string& selector, TxHTTPRequest& request, const Value& argument = {});

    // A coordinating queue that also hears byte counts and sizes answers
    // itself here; a plain delegate answers nothing.
    virtual TxProgressDelegate* progressDelegate() { return nullptr; }
};

}  // namespace velora::transport
