#pragma once

#include <cstdint>
#include <string>

#include "transport/Namespace.h"

namespace velora::transport {

class TxHTTPRequest;

// What a request tells its progress delegates and its coordinating queue
// about bytes moved and sizes learned, on the main thread. Every operation is
// optional: the request sends one only when respondsToSelector() answers yes
// for its name, which by default it does for all of them.
class TxProgressDelegate {
public:
    static constexpr const char* kSetProgress = "setProgress:";
    static constexpr const char* kDidReceiveBytes = "request:didReceiveBytes:";
    static constexpr const char* kDidSendBytes = "request:didSendBytes:";
    static constexpr const char* kIncrementDownloadSizeBy = "request:incrementDownloadSizeBy:";
    static constexpr const char* kIncrementUploadSizeBy = "request:incrementUploadSizeBy:";

    virtual ~TxProgressDelegate() = default;

    virtual bool respondsToSelector(const std::string& selector) const;

    virtual void setProgress(float) {}
    virtual void requestDidReceiveBytes(TxHTTPRequest&, std::int64_t) {}
    virtual void requestDidSendBytes(TxHTTPRequest&, std::int64_t) {}
    virtual void requestIncrementDownloadSizeBy(TxHTTPRequest&, std::int64_t) {}
    virtual void requestIncrementUploadSizeBy(TxHTTPRequest&, std::int64_t) {}

    // Sends one of the byte-count selectors with the request and the amount.
    void perform(const std::string& selector, TxHTTPRequest& request, std::int64_t amount);
};

}  // namespace velora::transport
