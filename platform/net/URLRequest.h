#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class URLRequest;
using URLRequestRef = std::shared_ptr<URLRequest>;

// What a URL load asks for: the address, the method, header fields, a body,
// the cache policy and the time-out. Header names compare without case and
// keep the spelling of their first setting. A plain value: copy it to change
// it (copies share the body). Archivable, so a request can be kept in a keyed archive.
class URLRequest : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "URLRequest";
    static constexpr const char* kDefaultMethod = "GET";
    static constexpr double kDefaultTimeoutInterval = 60.0;
    // The platform's cache policies; the loading system keeps no cache, so
    // the policy is carried for the requests that name one.
    static constexpr int kUseProtocolCachePolicy = 0;
    static constexpr int kReloadIgnoringLocalCacheData = 1;

    explicit URLRequest(Url url);
    // Nullptr when the archived address is not a URL.
    static URLRequestRef fromCoder(KeyedUnarchiver& coder);

    const Url& url() const { return url_; }
    void setURL(Url url) { url_ = std::move(url); }
    const std::string& httpMethod() const { return httpMethod_; }
    void setHTTPMethod(std::string method) { httpMethod_ = std::move(method); }
    const Bytes& httpBody() const;
    // The body itself, which copies of the request share rather than copy;
    // none while no body was set.
    const std::shared_ptr<const Bytes>& sharedHTTPBody() const { return httpBody_; }
    void setHTTPBody(Bytes body) { httpBody_ = std::make_shared<const Bytes>(std::move(body)); }
    int cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(int policy) { cachePolicy_ = policy; }
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // In the order first set.
    const Dict& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
    // Nullopt removes the field.
    void setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view name);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    std::string description() const override;

private:
    Url url_;
    std::string httpMethod_ = kDefaultMethod;
    // None for no body; replaced, never changed, so that copies may share it.
    std::shared_ptr<const Bytes> httpBody_;
    int cachePolicy_ = kUseProtocolCachePolicy;
    double timeoutInterval_ = kDefaultTimeoutInterval;
    Dict headers_;
};

}  // namespace velora::platform::net
