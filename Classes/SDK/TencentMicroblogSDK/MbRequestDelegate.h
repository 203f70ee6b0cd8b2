#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/URLResponse.h"
#include "Classes/Namespace.h"

namespace velora::app {

class TMBRequest;

// What a Tencent request tells its delegate, on the main thread. Every
// operation is optional. A finished exchange ends in exactly one of
// requestDidFailWithError and requestDidFinishLoadingWithResult; a stopped
// one (disconnect) in neither.
class MbRequestDelegate {
public:
    virtual ~MbRequestDelegate() = default;

    virtual void requestDidReceiveResponse(TMBRequest&, const URLResponseRef&) {}
    // The whole reply body, before it is parsed.
    virtual void requestDidReceiveRawData(TMBRequest&, const Bytes&) {}
    virtual void requestDidFailWithError(TMBRequest&, const ErrorRef&) {}
    // The parsed reply, or the raw bytes when parsing gave nothing.
    virtual void requestDidFinishLoadingWithResult(TMBRequest&, const Value&) {}
};

}  // namespace velora::app
