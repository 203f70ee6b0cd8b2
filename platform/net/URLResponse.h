#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class URLResponse;
using URLResponseRef = std::shared_ptr<URLResponse>;

// The head of an HTTP reply to a URL load: the address it answers, the status
// and the header fields as received. The MIME type and the expected length
// are read from "Content-Type" and "Content-Length" (-1 when unknown).
// Immutable; archivable, so a reply can be kept in a keyed archive.
class URLResponse : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "URLResponse";
    static constexpr std::int64_t kUnknownLength = -1;

    URLResponse(Url url, int statusCode, Dict headers);
    // Nullptr when the archived address is not a URL.
    static URLResponseRef fromCoder(KeyedUnarchiver& coder);

    const Url& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    const Dict& allHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
    // "text/html" of "text/html; charset=utf-8"; empty without a "Content-Type".
    std::string mimeType() const;
    std::int64_t expectedContentLength() const;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    std::string description() const override;

private:
    Url url_;
    int statusCode_;
    Dict headers_;
};

}  // namespace velora::platform::net
