/*
 * Runs one URL connection at a time and gathers its reply until it finishes or fails. A successful
 * start stores a shared pointer to the fetcher in itself, and each way of ending goes through
 * end(), which gives that pointer back.
 */
#include "Classes/sharing/oauth/Oa1AsynchronousDataFetcher.h"

#include "Classes/Namespace.h"

namespace velora::app {

std::shared_ptr<Oa1AsynchronousDataFetcher> Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(
    Oa1MutableURLRequestRef request, Oa1FetchDelegate delegate) {
    return std::make_shared<Oa1AsynchronousDataFetcher>(std::move(request), std::move(delegate));
}

Oa1AsynchronousDataFetcher::Oa1AsynchronousDataFetcher(Oa1MutableURLRequestRef request, Oa1FetchDelegate delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)) {}

void Oa1AsynchronousDataFetcher::start() {
    if (connection_) connection_->cancel();
    connection_ = URLConnection::connectionWithRequest(*request_, weak_from_this());
    if (!connection_) {
        const auto keep = end();
        delegate_.fail(Oa1ServiceTicket(request_, nullptr, false), nullptr);
        return;
    }
    responseData_.clear();
    self_ = shared_from_this();
}

void Oa1AsynchronousDataFetcher::cancel() {
    if (connection_) connection_->cancel();
    // The returned hold dies with this statement and may take the fetcher with it, so no member
    // may be used afterwards.
    end();
}

void Oa1AsynchronousDataFetcher::didReceiveResponse(URLConnection&, const URLResponseRef& response) {
    response_ = response;
    // A further response on the same connection starts the body anew, so bytes of the earlier one
    // don't mix in.
    responseData_.clear();
}

void Oa1AsynchronousDataFetcher::didReceiveData(URLConnection&, const Bytes& data) {
    responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void Oa1AsynchronousDataFetcher::didFailWithError(URLConnection&, const ErrorRef& error) {
    // Ending first leaves the fetcher idle, so the delegate may call start() again from its
    // report, while the local hold keeps the members passed to it alive.
    const auto keep = end();
    delegate_.fail(Oa1ServiceTicket(request_, response_, false), error);
}

void Oa1AsynchronousDataFetcher::didFinishLoading(URLConnection&) {
    const auto keep = end();
    delegate_.finish(Oa1ServiceTicket::forReply(request_, response_), responseData_);
}

std::shared_ptr<Oa1AsynchronousDataFetcher> Oa1AsynchronousDataFetcher::end() {
    connection_.reset();
    return std::move(self_);
}

}  // namespace velora::app
