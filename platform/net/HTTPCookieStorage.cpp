/*
 * Keeps cookies in one list under one mutex, with identity and matching left to the cookies
 * themselves. The lists handed out are copies that share the immutable cookies, so callers can use
 * them without the lock.
 */
#include "platform/net/HTTPCookieStorage.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage() {
    // Allocated and never deleted, so it stays usable while other static objects are destroyed at
    // exit.
    static auto* storage = new HTTPCookieStorage();  // shared for the process
    return *storage;
}

void HTTPCookieStorage::setCookies(const std::vector<HTTPCookieRef>& cookies) {
    // Read once, so the whole batch is judged against the same moment.
    Date now = Clock::current().wallNow();
    std::lock_guard guard(mutex_);
    for (const auto& cookie : cookies) {
        auto same = std::find_if(cookies_.begin(), cookies_.end(),
                                 [&](const HTTPCookieRef& stored) { return stored->sameIdentity(*cookie); });
        bool expired = cookie->isExpired(now);
        // Replacing in place keeps the cookie's position, and with it the order in which
        // cookiesForURL returns them.
        if (same != cookies_.end()) {
            if (expired) cookies_.erase(same);
            else *same = cookie;
        } else if (!expired) {
            cookies_.push_back(cookie);
        }
    }
}

std::vector<HTTPCookieRef> HTTPCookieStorage::cookiesForURL(const Url& url) const {
    Date now = Clock::current().wallNow();
    std::lock_guard guard(mutex_);
    std::vector<HTTPCookieRef> matching;
    for (const auto& cookie : cookies_) {
        // Expired cookies are passed over here but stay in the list.
        if (cookie->matches(url, now)) matching.push_back(cookie);
    }
    return matching;
}

std::vector<HTTPCookieRef> HTTPCookieStorage::cookies() const {
    std::lock_guard guard(mutex_);
    return cookies_;
}

void HTTPCookieStorage::deleteCookie(const HTTPCookieRef& cookie) {
    std::lock_guard guard(mutex_);
    std::erase_if(cookies_, [&](const HTTPCookieRef& stored) { return stored->sameIdentity(*cookie); });
}

}  // namespace velora::platform::net
