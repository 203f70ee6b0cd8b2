/*
 * Decides whether a reply is followed and what survives into the next request. locationToFollow()
 * gives the target, begin() records it as pending, and takeNext() clears that mark and counts the
 * hop against the limit.
 */
#include "transport/TxRedirects.h"

#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kHeadersKeptOnRedirect[] = {HTTPHeaderNames::kUserAgent, HTTPHeaderNames::kAccept};

bool isRedirectStatus(int status) { return status == 301 || status == 302 || status == 303 || status == 307; }

}  // namespace

std::optional<std::string> TxRedirects::locationToFollow(int status, const DictRef& replyHeaders) const {
    auto location = HTTPHeaderFields::value(replyHeaders, HTTPHeaderNames::kLocation);
    if (!options_.shouldRedirect || !location || !isRedirectStatus(status)) return std::nullopt;
    return location;
}

bool TxRedirects::keepsMethod(int status) const {
    // By default only 307 keeps the method; with the RFC 2616 option 301 and 302 do too, while 303
    // never does.
    return status == 307 || (options_.shouldUseRFC2616RedirectBehaviour && status != 303);
}

void TxRedirects::begin(const std::string& location, const std::optional<Url>& base) {
    // Without a base the URL stays empty, yet the redirect is still marked as pending.
    redirectURL_ = base ? Url::parse(location, *base) : std::nullopt;
    needsRedirect_ = true;
}

bool TxRedirects::takeNext() {
    needsRedirect_ = false;
    ++redirectCount_;
    // Counting comes before the comparison, so exactly kMaxRedirects hops are allowed.
    return redirectCount_ <= kMaxRedirects;
}

// Builds a new dictionary, so headers describing the dropped body, such as Content-Type, are left
// behind.
DictRef TxRedirects::headersKeptForGet(const DictRef& headers) {
    auto kept = Dict::make();
    for (const char* name : kHeadersKeptOnRedirect) {
        if (auto value = HTTPHeaderFields::value(headers, name)) kept->set(name, Value(*value));
    }
    return kept;
}

void TxRedirects::removeCookie(const DictRef& headers) {
    if (headers) headers->remove(HTTPHeaderNames::kCookie);
}

}  // namespace velora::transport
