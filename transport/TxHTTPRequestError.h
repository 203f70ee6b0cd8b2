#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/foundation/Error.h"
#include "transport/Namespace.h"

namespace velora::transport {

enum TxNetworkErrorType {
    TxErrorConnectionFailure = 1,
    TxErrorTimedOut = 2,
    TxErrorAuthentication = 3,
    TxErrorCancelled = 4,
    TxErrorBadURL = 5,
    TxErrorBuildingRequest = 6,
    TxErrorApplyingCredentials = 7,
    TxErrorFileManagement = 8,
    TxErrorTooManyRedirects = 9,
    TxErrorUnhandledException = 10,
    TxErrorCompression = 11,
};

// The errors of the HTTP transport, all of the domain "TxHTTPRequestErrorDomain".
class TxHTTPRequestError {
public:
    static constexpr const char* kDomain = "TxHTTPRequestErrorDomain";
    static constexpr const char* kConnectionFailureText = "A connection failure occurred";
    static constexpr const char* kSSLProblemFormat =
        "%@: SSL problem (Possible causes may include a bad/expired/self-signed certificate, clock set to wrong date)";
    static constexpr const char* kTimedOutText = "The request timed out";
    static constexpr const char* kAuthenticationText = "Authentication needed";
    static constexpr const char* kCancelledText = "The request was cancelled";
    static constexpr const char* kBadURLText = "Unable to create request (bad url?)";
    static constexpr const char* kCreateReadStreamText = "Unable to create read stream";
    static constexpr const char* kStartConnectionText = "Unable to start HTTP connection";
    static constexpr const char* kFileAttributesFormat = "Failed to get attributes for file at path '%@'";
    static constexpr const char* kMoveFileFormat = "Failed to move file from '%@' to '%@'";
    static constexpr const char* kDeleteFileFormat = "Failed to delete file at path '%@'";
    static constexpr const char* kTooManyRedirectsText = "The request failed because it redirected too many times";
    static constexpr const char* kReplyTooLargeFormat =
        "The reply is larger than the %@ bytes a reply kept in memory may have";
    static constexpr const char* kFileReplyTooLargeFormat =
        "The reply is larger than the %@ bytes a reply written to a file may have";

    static ErrorRef make(TxNetworkErrorType code, const std::string& description, ErrorRef underlying = nullptr);

    // The prebuilt errors every request shares.
    static const ErrorRef& timedOutError();
    static const ErrorRef& authenticationFailedError();
    static const ErrorRef& cancelledError();
    static const ErrorRef& badURLError();
    static const ErrorRef& tooManyRedirectsError();

    // A stream failure: "A connection failure occurred", or the SSL text for
    // secure-transport codes -9818 to -9800; the stream's own description
    // (what happened) is the failure reason, the stream error the underlying one.
    static ErrorRef connectionFailure(const ErrorRef& streamError);
    // A reply kept in memory grew past `limit` bytes: a connection failure
    // whose reason says so (underlying: the platform's data-length error).
    static ErrorRef replyTooLarge(std::uint64_t limit);
    static ErrorRef fileReplyTooLarge(std::uint64_t limit);
    static bool isReplyTooLarge(const ErrorRef& error);
    // An exception escaped the main routine: its type name (as written in
    // C++) is the description, its what() the failure reason, here and in
    // the underlying error of the same code.
    static ErrorRef unhandledException(const std::exception& exception);
    // Whether the error is a file-management failure for want of room: a
    // full disk, a quota, or the process's file-size limit.
    static bool isOutOfSpace(const ErrorRef& error);
};

}  // namespace velora::transport
