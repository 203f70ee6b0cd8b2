#pragma once

#include "Classes/sharing/oauth/Oa1FetchDelegate.h"
#include "platform/net/URLResponse.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Signs a request (prepare) and fetches it while the calling thread waits,
// then tells the delegate as the asynchronous fetcher does. Not for the
// loading thread of synchronous loads.
class Oa1DataFetcher {
public:
    void fetchDataWithRequest(Oa1MutableURLRequestRef request, const Oa1FetchDelegate& delegate);

    const Oa1MutableURLRequestRef& request() const { return request_; }
    const URLResponseRef& response() const { return response_; }
    const ErrorRef& error() const { return error_; }
    const Bytes& responseData() const { return responseData_; }

private:
    Oa1MutableURLRequestRef request_;
    URLResponseRef response_;
    ErrorRef error_;
    Bytes responseData_;
};

}  // namespace velora::app
