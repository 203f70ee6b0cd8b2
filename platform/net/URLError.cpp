/*
 * Builds errors of the URL domain from a code, the fixed English sentence chosen for that code and
 * an optional underlying error.
 */
#include "platform/net/URLError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

const char* descriptionOf(URLError::Code code) {
    switch (code) {
        case URLError::kTimedOut: return "The request timed out.";
        case URLError::kUnsupportedURL: return "The URL is not supported.";
        case URLError::kBadServerResponse: return "The server's reply could not be read.";
        case URLError::kTooManyRedirects: return "Too many HTTP redirects.";
        case URLError::kCannotConnectToHost: return "Could not connect to the server.";
        case URLError::kNetworkConnectionLost: return "The network connection was lost.";
        case URLError::kResourceUnavailable: return "The resource is not available.";
        case URLError::kCancelled: return "The load was cancelled.";
        case URLError::kFileDoesNotExist: return "The file does not exist.";
        case URLError::kDataLengthExceedsMaximum: return "The reply is longer than allowed.";
    }
    // Reached only by a value outside the enumeration, such as a cast integer. The switch has no
    // default label, which lets compilers warn when a new code is given no sentence.
    return "The URL load failed.";
}

}  // namespace

ErrorRef URLError::make(Code code, ErrorRef underlying) {
    return Error::make(kDomain, code, descriptionOf(code), std::move(underlying));
}

}  // namespace velora::platform::net
