#pragma once

#include "Classes/sharing/oauth/Oa1MutableURLRequest.h"
#include "platform/net/URLResponse.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The outcome of one fetch of a signed request: the request, the reply head
// (none when no reply came) and whether the exchange succeeded (a reply with
// a status below 400). A plain value.
class Oa1ServiceTicket {
public:
    static constexpr int kFirstFailingStatus = 400;

    Oa1ServiceTicket(Oa1MutableURLRequestRef request, URLResponseRef response, bool didSucceed)
        : request_(std::move(request)), response_(std::move(response)), didSucceed_(didSucceed) {}
    // Succeeded when there is a reply below kFirstFailingStatus.
    static Oa1ServiceTicket forReply(Oa1MutableURLRequestRef request, URLResponseRef response) {
        const bool succeeded = response && response->statusCode() < kFirstFailingStatus;
        return {std::move(request), std::move(response), succeeded};
    }

    const Oa1MutableURLRequestRef& request() const { return request_; }
    const URLResponseRef& response() const { return response_; }
    bool didSucceed() const { return didSucceed_; }

private:
    Oa1MutableURLRequestRef request_;
    URLResponseRef response_;
    bool didSucceed_;
};

}  // namespace velora::app
