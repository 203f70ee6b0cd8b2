#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLResponse.h"
#include "Classes/Namespace.h"

namespace velora::app {

class SinaMicroblogRequest;

// Hears one Sina request, on the main thread. Every operation is optional:
// the defaults ignore it.
class SinaMicroblogRequestDelegate {
public:
    virtual ~SinaMicroblogRequestDelegate() = default;

    virtual void requestDidReceiveResponse(SinaMicroblogRequest&, const URLResponseRef&) {}
    // The whole reply body, before it is parsed.
    virtual void requestDidReceiveRawData(SinaMicroblogRequest&, const Bytes&) {}
    // The request is null for the notice that a request could not be made
    // without a valid token.
    virtual void requestDidFailWithError(SinaMicroblogRequest*, const ErrorRef&) {}
    // The parsed reply, or its bytes when it parsed to nothing.
    virtual void requestDidFinishLoadingWithResult(SinaMicroblogRequest&, const Value&) {}
};

}  // namespace velora::app
