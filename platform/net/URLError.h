/*
 * Names the ways a URL load can fail and turns such a code into an error object.
 */
#pragma once

#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The loading system's own failures, in the platform's URL error domain.
class URLError {
public:
    static constexpr const char* kDomain = "NSURLErrorDomain";
    // The numbers equal the platform's own codes for this domain, so they must not be renumbered:
    // a time-out is -1001 there too.
    enum Code : int {
        kTimedOut = -1001,
        kUnsupportedURL = -1002,
        kBadServerResponse = -1011,
        kTooManyRedirects = -1007,
        kCannotConnectToHost = -1004,
        kNetworkConnectionLost = -1005,
        kResourceUnavailable = -1008,
        kCancelled = -999,
        kFileDoesNotExist = -1100,
        kDataLengthExceedsMaximum = -1103,
    };

    // A null underlying error means that no deeper cause is given.
    static ErrorRef make(Code code, ErrorRef underlying = nullptr);
};

}  // namespace velora::platform::net
