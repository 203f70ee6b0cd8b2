#pragma once

#include <mutex>
#include <vector>

#include "platform/net/HTTPCookie.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The process's shared cookie store: cookies set by replies, handed back for
// later requests to matching URLs in the order they were first stored. A
// cookie replaces an earlier one of the same name, domain and path; an expired
// one removes it. Kept in memory for the process. Thread-safe.
class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedHTTPCookieStorage();

    void setCookies(const std::vector<HTTPCookieRef>& cookies);
    std::vector<HTTPCookieRef> cookiesForURL(const Url& url) const;
    std::vector<HTTPCookieRef> cookies() const;
    void deleteCookie(const HTTPCookieRef& cookie);

private:
    mutable std::mutex mutex_;
    std::vector<HTTPCookieRef> cookies_;
};

}  // namespace velora::platform::net
