/*
 * Reads "Set-Cookie" values into cookies and decides which requests they go with. Both list
 * builders end in parse, which fills in defaults from the URL, applies the attributes and drops a
 * cookie whose domain does not cover the setting host. The matching rules for domain and path are
 * shared helpers, and they expect hosts and domains already in lower case.
 */
#include "platform/net/HTTPCookie.h"

#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

// Cuts at the last slash: "/a/b.html" gives "/a", while "/a" gives "/".
std::string defaultPath(const Url& url) {
    const std::string& path = url.path();
    auto slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == 0 || slash == std::string::npos) return "/";
    return path.substr(0, slash);
}

bool domainMatches(const std::string& host, const std::string& domain) {
    std::string bare = domain[0] == '.' ? domain.substr(1) : domain;
    if (host == bare) return true;
    return host.size() > bare.size() && host.compare(host.size() - bare.size(), bare.size(), bare) == 0 &&
           host[host.size() - bare.size() - 1] == '.';
}

// A prefix counts only at a segment border: "/foo" covers "/foo" and "/foo/bar" but not "/foobar".
// The cookie path must not be empty; parse sees to that by accepting only values that start with
// "/".
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    std::string path = requestPath.empty() ? "/" : requestPath;
    if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

// The forms of "Expires" servers send, all in GMT: RFC 1123, RFC 850 (full
// weekday, two-digit year), the dashed form of either year length, and the
// C library's asctime().
constexpr const char* kExpiresPatterns[] = {
    DateFormatter::kRfc1123Pattern,
    "EEEE, dd-MMM-yy HH:mm:ss 'GMT'",
    "EEE, dd-MMM-yy HH:mm:ss 'GMT'",
    "EEE, dd-MMM-yyyy HH:mm:ss 'GMT'",
    "EEE MMM d HH:mm:ss yyyy",
};

std::optional<Date> expiryDate(const std::string& value) {
    // asctime() pads a one-digit day with a second space.
    std::string text;
    for (char c : value) {
        // Leading spaces go as well, so the single-space patterns fit.
        if (c != ' ' || text.empty() || text.back() != ' ') text += c;
    }
    for (const char* pattern : kExpiresPatterns) {
        if (auto date = DateFormatter(pattern, DateFormatter::kPosixLocale, DateFormatter::kGmt).dateFromString(text)) {
            return date;
        }
    }
    return std::nullopt;
}

// Where a joined "Set-Cookie" value (the field repeated, joined with ", ")
// starts its next cookie: at a comma followed by "name=" before any ";",
// which a comma inside an "Expires" date never is.
std::size_t nextCookieStart(const std::string& joined, std::size_t from) {
    // In "a=1; Expires=Wed, 09 Jun 10:00:00 GMT, b=2" the comma after "Wed" is passed over,
    // because another comma comes before the next "=". After the second comma "=" comes first, so
    // the next cookie starts there.
    for (auto comma = joined.find(',', from); comma != std::string::npos; comma = joined.find(',', comma + 1)) {
        auto end = joined.find_first_of(";,", comma + 1);
        auto equals = joined.find('=', comma + 1);
        if (equals != std::string::npos && (end == std::string::npos || equals < end)) return comma;
    }
    return std::string::npos;
}

}  // namespace

// Returns null when the first part is not "name=value" or the domain does not fit the URL's host.
// Unknown attributes are ignored.
HTTPCookieRef HTTPCookie::parse(const std::string& setCookie, const Url& url) {
    auto cookie = std::make_shared<HTTPCookie>();
    cookie->path = defaultPath(url);
    std::size_t start = 0;
    bool first = true;
    while (start <= setCookie.size()) {
        auto end = setCookie.find(';', start);
        std::string part = setCookie.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Going one past the end stops the loop after the last part.
        start = end == std::string::npos ? setCookie.size() + 1 : end + 1;
        // Splits at the first "=" only, so "a=b=c" is the name "a" with the value "b=c".
        auto equals = part.find('=');
        std::string key = Text::trimWhitespaceAndNewlines(part.substr(0, equals));
        std::string value = equals == std::string::npos ? "" : Text::trimWhitespaceAndNewlines(part.substr(equals + 1));
        if (first) {
            if (equals == std::string::npos || key.empty()) return nullptr;
            cookie->name = key;
            cookie->value = value;
            first = false;
            continue;
        }
        std::string attribute = Text::lowercase(key);
        if (attribute == "domain" && !value.empty()) {
            // The leading dot is added if missing, so "example.com" and ".example.com" give
            // cookies of the same identity.
            cookie->domain = Text::lowercase(value[0] == '.' ? value : "." + value);
            cookie->hostOnly = false;
        } else if (attribute == "path" && !value.empty() && value[0] == '/') {
            cookie->path = value;
        } else if (attribute == "expires") {
            // An unreadable date leaves the expiry as it was.
            if (auto date = expiryDate(value)) cookie->expires = date;
        } else if (attribute == "max-age") {
            // Turned into an absolute time at once. "Max-Age=0" expires right now, which makes the
            // cookie storage remove the stored one.
            Date now = Clock::current().wallNow();
            cookie->expires = Date{now.secondsSince1970 + std::strtod(value.c_str(), nullptr)};
        } else if (attribute == "secure") {
            cookie->secure = true;
        }
    }
    if (cookie->domain.empty()) cookie->domain = Text::lowercase(url.host());
    if (!domainMatches(Text::lowercase(url.host()), cookie->domain)) return nullptr;
    return cookie;
}

// Field names are compared without regard to case.
std::vector<HTTPCookieRef> HTTPCookie::cookiesFromHeaderFields(const Dict& fields, const Url& url) {
    std::vector<HTTPCookieRef> cookies;
    for (const auto& [name, value] : fields) {
        if (Text::lowercase(name) != Text::lowercase(HTTPHeaderNames::kSetCookie)) continue;
        const std::string joined = value.stringValue();
        for (std::size_t start = 0; start <= joined.size();) {
            std::size_t end = nextCookieStart(joined, start);
            // The space left after the joining comma is trimmed by parse. A cookie that parse
            // turns down is skipped without ending the loop.
            if (auto cookie = parse(joined.substr(start, end == std::string::npos ? end : end - start), url)) {
                cookies.push_back(cookie);
            }
            start = end == std::string::npos ? joined.size() + 1 : end + 1;
        }
    }
    return cookies;
}

// Each field holds one cookie here, so the value goes to parse whole, with no search for joining
// commas.
std::vector<HTTPCookieRef> HTTPCookie::cookiesFromResponse(const HTTPMessage& response, const Url& url) {
    std::vector<HTTPCookieRef> cookies;
    for (const std::string& field : response.headerFieldValues(HTTPHeaderNames::kSetCookie)) {
        if (auto cookie = parse(field, url)) cookies.push_back(cookie);
    }
    return cookies;
}

bool HTTPCookie::matches(const Url& url, Date now) const {
    std::string host = Text::lowercase(url.host());
    bool domainOK = hostOnly ? host == domain : domainMatches(host, domain);
    return domainOK && pathMatches(url.path(), path) && (!secure || HTTPMessage::isSecure(url)) && !isExpired(now);
}

// The value and expiry are left out, so a cookie with a new value replaces the old one.
bool HTTPCookie::sameIdentity(const HTTPCookie& other) const {
    return name == other.name && domain == other.domain && path == other.path;
}

}  // namespace velora::platform::net
