/*
 * Performs a blocking fetch whose results stay readable in the fetcher until the next one.
 */
#include "Classes/sharing/oauth/Oa1DataFetcher.h"

#include "platform/net/URLConnection.h"
#include "Classes/Namespace.h"

namespace velora::app {

void Oa1DataFetcher::fetchDataWithRequest(Oa1MutableURLRequestRef request, const Oa1FetchDelegate& delegate) {
    request_ = std::move(request);
    request_->prepare();
    // Cleared so that nothing from an earlier fetch reaches the ticket or the test below.
    response_.reset();
    error_.reset();
    auto data = URLConnection::sendSynchronousRequest(*request_, &response_, &error_);
    responseData_ = data ? std::move(*data) : Bytes();
    // Moving the bytes out leaves data itself set, so it still tells whether a body came.
    if (response_ && data && !error_) {
        delegate.finish(Oa1ServiceTicket::forReply(request_, response_), responseData_);
    } else {
        delegate.fail(Oa1ServiceTicket(request_, response_, false), error_);
    }
}

}  // namespace velora::app
