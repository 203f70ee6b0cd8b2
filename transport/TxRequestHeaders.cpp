/*
 * Assembles the header fields of a request, tells which of them carry credentials, and files the
 * cookies of a reply. The caller's fields and the added ones share one dictionary, created on the
 * first add(), which copyInto() finally writes into the message. Cookies go round in a circle:
 * keepReplyCookies() stores them, and addCookieField() of a later request reads them back for its
 * URL.
 */
#include "transport/TxRequestHeaders.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/TxDefaultUserAgent.h"
#include "transport/TxResponse.h"
#include "transport/TxSessionStore.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kRangeFormat = "bytes=%llu-";
constexpr const char* kCredentialFields[] = {HTTPHeaderNames::kAuthorization, HTTPHeaderNames::kProxyAuthorization,
                                             HTTPHeaderNames::kCookie, "ssic", "X-WSSE"};

}  // namespace

void TxRequestHeaders::add(const std::string& name, const std::string& value) {
    if (!fields_) fields_ = Dict::make();
    fields_->set(name, Value(value));
}

void TxRequestHeaders::copyTo(TxRequestHeaders& other) const {
    // The deep copy keeps a later add() or removeCredentials() on one request from changing the
    // fields of the other. The built flag stays behind, so a new copy still gets its own built
    // fields.
    other.fields_ = fields_ ? fields_->deepCopy() : nullptr;
    other.cookies_ = cookies_;
    other.useCookiePersistence_ = useCookiePersistence_;
    other.credentialNames_ = credentialNames_;
}

// Stored in lower case because isCredential() lowers the name it is asked about, as HTTP field
// names ignore case; a name stored as "X-Token" would not match.
void TxRequestHeaders::markAsCredential(const std::string& name) { credentialNames_.insert(Text::lowercase(name)); }

bool TxRequestHeaders::isCredential(std::string_view name) const {
    const std::string lower = Text::lowercase(name);
    if (credentialNames_.contains(lower)) return true;
    // The fixed names are lowered too, since the list holds mixed case such as "X-WSSE".
    for (const char* field : kCredentialFields) {
        if (lower == Text::lowercase(field)) return true;
    }
    return false;
}

void TxRequestHeaders::removeCredentials() {
    if (!fields_) return;
    for (const std::string& name : fields_->keys()) {
        if (isCredential(name)) fields_->remove(name);
    }
}

void TxRequestHeaders::addBuiltFields(const Needs& needs) {
    addCookieField(needs.url);
    // A "User-Agent" already among the fields wins. Otherwise the request's own agent is used,
    // then the process default, and with neither the field is left out.
    if (!HTTPHeaderFields::value(fields_, HTTPHeaderNames::kUserAgent)) {
        auto agent = userAgent_.empty() ? TxDefaultUserAgent::string() : userAgent_;
        if (agent) add(HTTPHeaderNames::kUserAgent, *agent);
    }
    if (needs.acceptCompressedReply) add(HTTPHeaderNames::kAcceptEncoding, "gzip,deflate");
    if (needs.compressedBody) add(HTTPHeaderNames::kContentEncoding, TxResponse::kContentEncodingGzip);
}

void TxRequestHeaders::addCookieField(const std::optional<Url>& url) {
    if (useCookiePersistence_ && url) {
        auto stored = HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*url);
        // Stored cookies follow the request's own, so a=1 set by the caller and b=2 from the store
        // give "a=1; b=2".
        cookies_.insert(cookies_.end(), stored.begin(), stored.end());
    }
    if (cookies_.empty()) return;
    std::string header;
    for (const auto& cookie : cookies_) {
        header = header.empty() ? format("%@=%@", cookie->name, cookie->value)
                                : format("%@; %@=%@", header, cookie->name, cookie->value);
    }
    add(HTTPHeaderNames::kCookie, header);
}

std::string TxRequestHeaders::rangeValue(std::uint64_t partialSize) {
    // Byte positions start at 0, so 1000 bytes on disk cover 0 to 999 and "bytes=1000-" asks for
    // the next one onward. The cast matches %llu whatever type std::uint64_t is.
    return format(kRangeFormat, static_cast<unsigned long long>(partialSize));
}

void TxRequestHeaders::addRange(std::uint64_t partialSize, const std::optional<std::string>& ifRange) {
    // Returning here also leaves out "If-Range", which has no meaning without "Range". With both,
    // a server whose content has changed sends the whole of it instead of a mismatched rest.
    if (partialSize == 0) return;
    add(HTTPHeaderNames::kRange, rangeValue(partialSize));
    if (ifRange) add(HTTPHeaderNames::kIfRange, *ifRange);
}

void TxRequestHeaders::copyInto(HTTPMessage& message) const {
    if (!fields_) return;
    for (const auto& [name, value] : *fields_) message.setHeaderFieldValue(name, value.stringValue());
}

void TxRequestHeaders::keepReplyCookies(const std::vector<HTTPCookieRef>& cookies) const {
    if (!useCookiePersistence_) return;
    HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies);
    for (const auto& cookie : cookies) TxSessionStore::addSessionCookie(cookie);
}

}  // namespace velora::transport
