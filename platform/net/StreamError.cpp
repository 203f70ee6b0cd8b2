/*
 * Builds errors in three domains; errno values are renumbered from Linux to BSD on the way.
 */
#include "platform/net/StreamError.h"

#include <cerrno>
#include <cstring>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

// For example, ECONNRESET is 104 on Linux and becomes 54. Values without a case pass through
// unchanged.
int platformErrno(int linuxErrno) {
    switch (linuxErrno) {
    case EPIPE: return StreamError::kBrokenPipe;
    case ECONNRESET: return StreamError::kConnectionReset;
    case ENOTCONN: return StreamError::kNotConnected;
    case ETIMEDOUT: return StreamError::kTimedOut;
    case ECONNREFUSED: return StreamError::kConnectionRefused;
    default: return linuxErrno;
    }
}

}  // namespace

ErrorRef StreamError::fromErrno(int linuxErrno) {
    // strerror needs the Linux number, since the mapped one can mean another error here.
    return Error::make(kPOSIXDomain, platformErrno(linuxErrno), std::strerror(linuxErrno));
}

ErrorRef StreamError::cfNetwork(int code, const std::string& description) {
    return Error::make(kCFNetworkDomain, code, description);
}

ErrorRef StreamError::secureTransport(int code, const std::string& description) {
    return Error::make(kOSStatusDomain, code, description);
}

}  // namespace velora::platform::net
