/*
 * Implements the parts of a load request that need more than a plain getter: header access without
 * regard to case, the body and the trip through a keyed archive. encodeWithCoder and fromCoder are
 * a pair over the same keys and value types, so a change to one needs the same change in the
 * other.
 */
#include "platform/net/URLRequest.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr const char* kURLKey = "URL";
constexpr const char* kMethodKey = "method";
constexpr const char* kBodyKey = "body";
constexpr const char* kCachePolicyKey = "cachePolicy";
constexpr const char* kTimeoutKey = "timeoutInterval";
constexpr const char* kHeadersKey = "headers";

// Nothing reads this constant; its initializer does the work, tying the archive class name to
// fromCoder while statics are initialized.
[[maybe_unused]] const bool kRegistered = [] {
    Archivable::registerClass(URLRequest::kArchiveClassName,
                              [](KeyedUnarchiver& coder) { return URLRequest::fromCoder(coder); });
    return true;
}();

}  // namespace

URLRequest::URLRequest(Url url) : url_(std::move(url)) {}

URLRequestRef URLRequest::fromCoder(KeyedUnarchiver& coder) {
    auto url = Url::parse(coder.decodeObjectForKey(kURLKey).string());
    if (!url) return nullptr;
    auto request = std::make_shared<URLRequest>(*url);
    request->httpMethod_ = coder.decodeObjectForKey(kMethodKey).string();
    // This sets a body even if the archived one was empty, so sharedHTTPBody() is not null after
    // decoding; httpBody() reads empty either way.
    request->setHTTPBody(coder.decodeObjectForKey(kBodyKey).data());
    request->cachePolicy_ = coder.decodeInt32ForKey(kCachePolicyKey);
    request->timeoutInterval_ = coder.decodeDoubleForKey(kTimeoutKey);
    if (auto headers = coder.decodeObjectForKey(kHeadersKey).dict()) request->headers_ = *headers;
    return request;
}

const Bytes& URLRequest::httpBody() const {
    // The method returns a reference, so a request without a body needs an empty object that
    // outlives the call.
    static const Bytes kNone;
    return httpBody_ ? *httpBody_ : kNone;
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(std::string_view name) const {
    return HTTPHeaderFields::value(headers_, name);
}

void URLRequest::setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view name) {
    // Reuses the spelling already stored. After "Accept" is set, setting "accept" finds the key
    // "Accept" and replaces its value, where using the new spelling would add a second field.
    // Removal finds its key the same way.
    std::string key = HTTPHeaderFields::storedName(headers_, name).value_or(std::string(name));
    if (value) headers_.set(key, Value(std::move(*value)));
    else headers_.remove(key);
}

void URLRequest::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeObject(url_.absoluteString(), kURLKey);
    coder.encodeObject(httpMethod_, kMethodKey);
    coder.encodeObject(httpBody(), kBodyKey);
    coder.encodeInt32(cachePolicy_, kCachePolicyKey);
    coder.encodeDouble(timeoutInterval_, kTimeoutKey);
    coder.encodeObject(Value(headers_.deepCopy()), kHeadersKey);
}

std::string URLRequest::description() const { return format("<URLRequest %@ %@>", httpMethod_, url_.absoluteString()); }

}  // namespace velora::platform::net
