#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "transport/TxRedirectOptions.h"
#include "transport/Namespace.h"

namespace velora::transport {

// How a request follows redirects (301, 302, 303 and 307, at most
// kMaxRedirects times), and what it sends after one: the same method, body
// and headers (307, or any but 303 with the RFC 2616 behaviour), less its
// cookies; otherwise a GET with only "User-Agent" and "Accept"; and never a
// credential to another origin (TxRequestHeaders). It reads the request's
// redirect options, which it does not own and which must outlive it. Owned
// by one request: the state is changed on the network thread under the
// request's lock.
class TxRedirects {
public:
    static constexpr int kMaxRedirects = 10;
    using Block = std::function<void()>;

    explicit TxRedirects(const TxRedirectOptions& options) : options_(options) {}

    const std::string& willRedirectSelector() const { return willRedirectSelector_; }
    void setWillRedirectSelector(std::string selector) { willRedirectSelector_ = std::move(selector); }
    const Block& redirectedBlock() const { return redirectedBlock_; }
    void setRedirectedBlock(Block block) { redirectedBlock_ = std::move(block); }
    Block takeRedirectedBlock() { return std::exchange(redirectedBlock_, nullptr); }

    bool needsRedirect() const { return needsRedirect_; }
    const std::optional<Url>& redirectURL() const { return redirectURL_; }
    void setRedirectURL(std::optional<Url> url) { redirectURL_ = std::move(url); }
    int redirectCount() const { return redirectCount_; }

    // The "Location" a reply of `status` sends the request on to, when followed.
    std::optional<std::string> locationToFollow(int status, const DictRef& replyHeaders) const;
    bool keepsMethod(int status) const;
    // Marks the redirect as pending; an unreadable location leaves no URL.
    void begin(const std::string& location, const std::optional<Url>& base);
    // The pending redirect is taken; false once there were too many.
    bool takeNext();
    void clear() { redirectURL_.reset(); }

    // The headers a redirect turned into GET sends again.
    static DictRef headersKeptForGet(const DictRef& headers);
    static void removeCookie(const DictRef& headers);

private:
    const TxRedirectOptions& options_;
    bool needsRedirect_ = false;
    std::optional<Url> redirectURL_;
    int redirectCount_ = 0;
    std::string willRedirectSelector_ = TxHTTPRequestDelegate::kWillRedirectToURL;
    Block redirectedBlock_;
};

}  // namespace velora::transport
