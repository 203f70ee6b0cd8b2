#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "platform/net/URLConnection.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// One load of a web view's page through the URL loading system (so
// registered protocols, such as a cache, apply), with the shared cookie
// store: its cookies go with each request that sets none of its own, and
// the cookies each reply sets are kept there. Asks before
// following each redirect and hands over the reply and its body once
// complete, or a long text's beginning as soon as it has come. A refused
// redirect ends the load as interrupted. Runs on the run
// loop of the thread that starts it; after cancel() nothing more is heard.
class WebPageLoad : public net::URLConnectionDelegate, public std::enable_shared_from_this<WebPageLoad> {
public:
    struct Handlers {
        // Whether to follow a redirect to this request.
        std::function<bool(const net::URLRequest&)> shouldRedirect;
        // `isWhole` is false for a text's beginning.
        std::function<void(const net::URLResponseRef&, Bytes body, bool isWhole)> finished;
        std::function<void(const ErrorRef&)> failed;
        // A longer body ends the load as failed.
        std::size_t maxBodySize = std::numeric_limits<std::size_t>::max();
        // A reply that `isText` takes for text, asked once from the reply and
        // its first bytes, is not read past `textLimit` bytes: the load
        // finishes with them, so that a long text is never held whole.
        std::size_t textLimit = std::numeric_limits<std::size_t>::max();
        std::function<bool(const net::URLResponseRef&, const Bytes& leading)> isText;
    };

    static std::shared_ptr<WebPageLoad> start(const net::URLRequest& request, Handlers handlers);
    void cancel();

    std::optional<net::URLRequest> willSendRequest(net::URLConnection&, const net::URLRequest& request,
                                                   const net::URLResponseRef& redirectResponse) override;
    void didReceiveResponse(net::URLConnection&, const net::URLResponseRef& response) override;
    void didReceiveData(net::URLConnection&, const Bytes& data) override;
    void didFailWithError(net::URLConnection&, const ErrorRef& error) override;
    void didFinishLoading(net::URLConnection&) override;

private:
    explicit WebPageLoad(Handlers handlers) : handlers_(std::move(handlers)) {}

    static net::URLRequest withCookies(net::URLRequest request);
    static void keepCookies(const net::URLResponseRef& response);
    // Whether the body so far is a text's beginning to finish with.
    bool isLongText();
    void finishWithBeginning();

    Handlers handlers_;
    net::URLConnectionRef connection_;
    net::URLResponseRef response_;
    Bytes body_;
    bool interrupted_ = false;
    bool ended_ = false;
    bool textAsked_ = false;
};

}  // namespace velora::platform::ui
