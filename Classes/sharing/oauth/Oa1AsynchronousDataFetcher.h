#pragma once

#include <memory>

#include "Classes/sharing/oauth/Oa1FetchDelegate.h"
#include "platform/net/URLConnection.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Fetches a signed request (signed by the caller) on the run loop of the
// thread that starts it, and tells its delegate once: finished with the
// ticket (succeeded for a status below 400) and the reply bytes, or failed
// with the ticket and the error. While a fetch runs the fetcher keeps itself
// alive, so a caller may drop it right after start(); cancel() stops the
// fetch without a word to the delegate.
class Oa1AsynchronousDataFetcher : public URLConnectionDelegate,
                                   public std::enable_shared_from_this<Oa1AsynchronousDataFetcher> {
public:
    static std::shared_ptr<Oa1AsynchronousDataFetcher> asynchronousFetcherWithRequest(
        Oa1MutableURLRequestRef request, Oa1FetchDelegate delegate);
    Oa1AsynchronousDataFetcher(Oa1MutableURLRequestRef request, Oa1FetchDelegate delegate);

    // Drops an earlier fetch and starts anew.
    void start();
    void cancel();

    const Oa1MutableURLRequestRef& request() const { return request_; }
    const URLResponseRef& response() const { return response_; }
    const Bytes& responseData() const { return responseData_; }

    void didReceiveResponse(URLConnection&, const URLResponseRef& response) override;
    void didReceiveData(URLConnection&, const Bytes& data) override;
    void didFailWithError(URLConnection&, const ErrorRef& error) override;
    void didFinishLoading(URLConnection&) override;

private:
    Oa1MutableURLRequestRef request_;
    Oa1FetchDelegate delegate_;
    URLResponseRef response_;
    URLConnectionRef connection_;
    Bytes responseData_;
    // Set while a fetch runs.
    std::shared_ptr<Oa1AsynchronousDataFetcher> self_;

    // Drops the connection and the hold on itself; returns that hold, so the
    // fetcher lives until the caller's report is done.
    std::shared_ptr<Oa1AsynchronousDataFetcher> end();
};

}  // namespace velora::app
