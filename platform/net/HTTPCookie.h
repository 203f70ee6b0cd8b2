#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class HTTPCookie;
using HTTPCookieRef = std::shared_ptr<const HTTPCookie>;

// One cookie as a server set it: name, value, the domain and path it is sent
// to, when it expires (none: for this session) and whether it is for secure
// connections only. Immutable; thread-safe.
class HTTPCookie {
public:
    std::string name;
    std::string value;
    std::string domain;    // a leading "." also matches subdomains
    bool hostOnly = true;  // no "Domain" attribute: only the setting host
    std::string path = "/";
    std::optional<Date> expires;
    bool secure = false;

    // The cookies of every "Set-Cookie" field of `response`, for `url`; a
    // cookie for another domain than the URL's host is dropped.
    static std::vector<HTTPCookieRef> cookiesFromResponse(const HTTPMessage& response, const Url& url);
    // The same from header fields kept in a dictionary, whose repeated
    // "Set-Cookie" fields are joined with ", " (a stored reply).
    static std::vector<HTTPCookieRef> cookiesFromHeaderFields(const Dict& fields, const Url& url);
    // "Expires" is read in the RFC 1123, RFC 850, dashed and asctime() forms.
    static HTTPCookieRef parse(const std::string& setCookie, const Url& url);

    bool isExpired(Date now) const { return expires && expires->secondsSince1970 <= now.secondsSince1970; }
    bool matches(const Url& url, Date now) const;
    bool sameIdentity(const HTTPCookie& other) const;
};

}  // namespace velora::platform::net
