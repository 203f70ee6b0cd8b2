/*
 * Builds the transport's errors and recognises two kinds of them again. Fixed failures are created
 * once and shared, while the others are made for each failure and may carry a cause as the
 * underlying error. The two tests work by that structure: they check the outer domain and code
 * first and then the cause, so a change to how an error is built must be matched in its test.
 */
#include "transport/TxHTTPRequestError.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/foundation/Format.h"
#include "platform/net/StreamError.h"
#include "transport/Namespace.h"

namespace velora::transport {

ErrorRef TxHTTPRequestError::make(TxNetworkErrorType code, const std::string& description, ErrorRef underlying) {
    return Error::make(kDomain, code, description, std::move(underlying));
}

// A function-local static is initialised once, even with several threads calling, and every caller
// gets the same object; the other prebuilt errors work alike.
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

// Accepts null: the error then has the general description but no reason and no underlying error.
ErrorRef TxHTTPRequestError::connectionFailure(const ErrorRef& streamError) {
    std::string description = kConnectionFailureText;
    // Both ends of the range count, and the domain must match too: -9800 and -9818 give the SSL
    // text, -9819 the plain one.
    bool secureTransport = streamError && streamError->domain() == StreamError::kOSStatusDomain &&
                           streamError->code() >= -9818 && streamError->code() <= -9800;
    if (secureTransport) description = format(kSSLProblemFormat, description);
    auto info = Dict::make({{Error::kLocalizedDescriptionKey, Value(description)}});
    if (streamError) {
        info->set(Error::kLocalizedFailureReasonKey, Value(streamError->localizedDescription()));
        // The cast only drops const; the entry refers to the same error object, not a copy.
        info->set(Error::kUnderlyingErrorKey, Value(std::const_pointer_cast<Error>(streamError)));
    }
    return std::make_shared<Error>(kDomain, TxErrorConnectionFailure, info);
}

ErrorRef TxHTTPRequestError::replyTooLarge(std::uint64_t limit) {
    return connectionFailure(
        StreamError::cfNetwork(StreamError::kDataLengthExceedsMaximum, format(kReplyTooLargeFormat, std::to_string(limit))));
}

ErrorRef TxHTTPRequestError::fileReplyTooLarge(std::uint64_t limit) {
    return connectionFailure(StreamError::cfNetwork(StreamError::kDataLengthExceedsMaximum,
                                                    format(kFileReplyTooLargeFormat, std::to_string(limit))));
}

// The outer code is that of any connection failure, so only the cause tells. Replies over the
// memory limit and over the file limit both match, as they share one cause code.
bool TxHTTPRequestError::isReplyTooLarge(const ErrorRef& error) {
    if (!error || error->domain() != kDomain || error->code() != TxErrorConnectionFailure) return false;
    const ErrorRef cause = error->underlyingError();
    return cause && cause->domain() == StreamError::kCFNetworkDomain && cause->code() == StreamError::kDataLengthExceedsMaximum;
}

namespace {

std::string readableTypeName(const std::exception& exception) {
    // typeid on a reference to a polymorphic class gives the thrown object's actual type, not
    // std::exception.
    const char* mangled = typeid(exception).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it must be released with free and not delete.
    // If it fails, the mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace

ErrorRef TxHTTPRequestError::unhandledException(const std::exception& exception) {
    const std::string name = readableTypeName(exception);
    const std::string reason = exception.what();
    auto underlying = std::make_shared<Error>(
        kDomain, TxErrorUnhandledException,
        Dict::make({{Error::kLocalizedDescriptionKey, Value(name)}, {Error::kLocalizedFailureReasonKey, Value(reason)}}));
    auto info = Dict::make({{Error::kLocalizedDescriptionKey, Value(name)},
                            {Error::kLocalizedFailureReasonKey, Value(reason)},
                            {Error::kUnderlyingErrorKey, Value(underlying)}});
    return std::make_shared<Error>(kDomain, TxErrorUnhandledException, info);
}

// Only the direct cause is examined; a POSIX error nested deeper is not found.
bool TxHTTPRequestError::isOutOfSpace(const ErrorRef& error) {
    if (!error || error->domain() != kDomain || error->code() != TxErrorFileManagement) return false;
    const ErrorRef cause = error->underlyingError();
    if (!cause || cause->domain() != StreamError::kPOSIXDomain) return false;
    return cause->code() == ENOSPC || cause->code() == EDQUOT || cause->code() == EFBIG;
}

}  // namespace velora::transport
