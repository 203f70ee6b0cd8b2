/*
 * Maps selector names, compared by their text, to the delegate's virtual methods. A sender asks
 * respondsToSelector first and then calls perform, which does not ask again.
 */
#include "transport/TxHTTPRequestDelegate.h"
#include "transport/Namespace.h"

namespace velora::transport {

// A name outside this list gets no, including a custom one, so a delegate that takes custom
// selectors must override this too.
bool TxHTTPRequestDelegate::respondsToSelector(const std::string& selector) const {
    return selector == kRequestStarted || selector == kDidReceiveResponseHeaders || selector == kRequestFinished ||
           selector == kRequestFailed || selector == kRequestRedirected || selector == kDownProgress ||
           selector == kUpProgress;
}

// The argument is unpacked only in the branch that needs it, so selectors without one can leave it
// at its default.
void TxHTTPRequestDelegate::perform(const std::string& selector, TxHTTPRequest& request, const Value& argument) {
    if (selector == kRequestStarted) return requestStarted(request);
    if (selector == kDidReceiveResponseHeaders) return requestDidReceiveResponseHeaders(request, argument.dict());
    if (selector == kWillRedirectToURL) return requestWillRedirectToURL(request, argument.string());
    if (selector == kRequestFinished) return requestFinished(request);
    if (selector == kRequestFailed) return requestFailed(request);
    if (selector == kRequestRedirected) return requestRedirected(request);
    if (selector == kDidReceiveData) return requestDidReceiveData(request, argument.data());
    if (selector == kAuthenticationNeeded) return authenticationNeededForRequest(request);
    if (selector == kProxyAuthenticationNeeded) return proxyAuthenticationNeededForRequest(request);
    if (selector == kDownProgress) return requestDownProgress(request, argument.floatValue());
    if (selector == kUpProgress) return requestUpProgress(request, argument.floatValue());
    // Any name not matched above ends here, with its argument passed on unconverted.
    performSelector(selector, request, argument);
}

}  // namespace velora::transport
