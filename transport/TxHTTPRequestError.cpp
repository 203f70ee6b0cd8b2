#include "transport/TxHTTPRequestError.h"

#include "platform/foundation/Format.h"
#include "platform/net/StreamError.h"
#include "transport/Namespace.h"

namespace velora::transport {

ErrorRef TxHTTPRequestError::make(TxNetworkErrorType code, const std::string& description, ErrorRef underlying) {
    return Error::make(kDomain, code, description, std::move(underlying));
}

const ErrorRef& TxHTTPRequestError::timedOutError() {
    static const ErrorRef error = make(TxErrorTimedOut, kTimedOutText);
    return error;
}

const ErrorRef& TxHTTPRequestError::authenticationFailedError() {
    static const ErrorRef error = make(TxErrorAuthentication, kAuthenticationText);
    return error;
}

const ErrorRef& TxHTTPRequestError::cancelledError() {
    static const ErrorRef error = make(TxErrorCancelled, kCancelledText);
    return error;
}

const ErrorRef& TxHTTPRequestError::badURLError() {
    static const ErrorRef error = make(TxErrorBadURL, kBadURLText);
    return error;
}

const ErrorRef& TxHTTPRequestError::tooManyRedirectsError() {
    static const ErrorRef error = make(TxErrorTooManyRedirects, kTooManyRedirectsText);
    return error;
}

ErrorRef TxHTTPRequestError::connectionFailure(const ErrorRef& streamError) {
    std::string reason = kConnectionFailureText;
    bool secureTransport = streamError && streamError->domain() == StreamError::kOSStatusDomain &&
                           streamError->code() >= -9818 && streamError->code() <= -9800;
    if (secureTransport) reason = format(kSSLProblemFormat, reason);
    return make(TxErrorConnectionFailure, reason, streamError);
}

ErrorRef TxHTTPRequestError::unhandledException(const std::string& name, const std::string& reason) {
    auto underlying = std::make_shared<Error>(kDomain, TxErrorUnhandledException);
    auto info = Dict::make({{Error::kLocalizedDescriptionKey, Value(name)},
                            {Error::kLocalizedFailureReasonKey, Value(reason)},
                            {Error::kUnderlyingErrorKey, Value(underlying)}});
    return std::make_shared<Error>(kDomain, TxErrorUnhandledException, info);
}

}  // namespace velora::transport
