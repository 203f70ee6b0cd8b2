#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The errors a read stream reports, in the platform's domains and numbering
// (BSD errno values, CFNetwork and secure-transport codes), so callers can
// test them as the platform's callers do.
class StreamError {
public:
    static constexpr const char* kPOSIXDomain = "NSPOSIXErrorDomain";
    static constexpr const char* kCFNetworkDomain = "kCFErrorDomainCFNetwork";
    static constexpr const char* kOSStatusDomain = "NSOSStatusErrorDomain";

    static constexpr int kBrokenPipe = 32;
    static constexpr int kConnectionReset = 54;
    static constexpr int kNotConnected = 57;
    static constexpr int kTimedOut = 60;
    static constexpr int kConnectionRefused = 61;
    static constexpr int kConnectionLost = -1005;
    static constexpr int kCannotFindHost = -1003;
    static constexpr int kTooManyRedirects = -1007;
    static constexpr int kBadServerResponse = -1011;
    static constexpr int kDataLengthExceedsMaximum = -1103;
    static constexpr int kSSLProtocol = -9800;
    static constexpr int kSSLCertificateChainInvalid = -9807;

    // From a Linux errno value.
    static ErrorRef fromErrno(int linuxErrno);
    static ErrorRef cfNetwork(int code, const std::string& description);
    static ErrorRef secureTransport(int code, const std::string& description);
};

}  // namespace velora::platform::net
