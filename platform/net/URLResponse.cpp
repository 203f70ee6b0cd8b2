/*
 * Implements the head of a reply: header lookup, the values derived from headers, and archiving.
 * The MIME type and the length are worked out from the header fields at each call, so only the
 * address, status and headers are archived, and fromCoder rebuilds the reply through the ordinary
 * constructor.
 */
#include "platform/net/URLResponse.h"

#include <cstdlib>

#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr const char* kResponseURLKey = "URL";
constexpr const char* kStatusCodeKey = "statusCode";
constexpr const char* kResponseHeadersKey = "headers";

// Exists for its initializer, which lets an unarchiver reach fromCoder through the class name.
[[maybe_unused]] const bool kResponseRegistered = [] {
    Archivable::registerClass(URLResponse::kArchiveClassName,
                              [](KeyedUnarchiver& coder) { return URLResponse::fromCoder(coder); });
    return true;
}();

}  // namespace

URLResponse::URLResponse(Url url, int statusCode, Dict headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

URLResponseRef URLResponse::fromCoder(KeyedUnarchiver& coder) {
    auto url = Url::parse(coder.decodeObjectForKey(kResponseURLKey).string());
    if (!url) return nullptr;
    Dict headers;
    // An archive without a header dictionary still gives a reply, with no header fields.
    if (auto archived = coder.decodeObjectForKey(kResponseHeadersKey).dict()) headers = *archived;
    return std::make_shared<URLResponse>(*url, coder.decodeInt32ForKey(kStatusCodeKey), std::move(headers));
}

std::optional<std::string> URLResponse::valueForHTTPHeaderField(std::string_view name) const {
    return HTTPHeaderFields::value(headers_, name);
}

std::string URLResponse::mimeType() const {
    std::string type = valueForHTTPHeaderField(HTTPHeaderNames::kContentType).value_or("");
    // Cuts at the first semicolon, then trims and lowercases: "Text/HTML ; charset=utf-8" gives
    // "text/html". Without a semicolon find returns npos, and substr then takes the whole value.
    return Text::lowercase(Text::trimWhitespace(type.substr(0, type.find(';'))));
}

std::int64_t URLResponse::expectedContentLength() const {
    auto length = valueForHTTPHeaderField(HTTPHeaderNames::kContentLength);
    // A missing field gives kUnknownLength; one that is present is read as a decimal number, so
    // "1024" gives 1024.
    return length ? std::strtoll(length->c_str(), nullptr, 10) : kUnknownLength;
}

void URLResponse::encodeWithCoder(KeyedArchiver& coder) const {
    // Keys and value types here must match those fromCoder reads. The address is stored as text
    // and parsed again there.
    coder.encodeObject(url_.absoluteString(), kResponseURLKey);
    coder.encodeInt32(statusCode_, kStatusCodeKey);
    coder.encodeObject(Value(headers_.deepCopy()), kResponseHeadersKey);
}

std::string URLResponse::description() const {
    return format("<URLResponse %@ %d>", url_.absoluteString(), statusCode_);
}

}  // namespace velora::platform::net
