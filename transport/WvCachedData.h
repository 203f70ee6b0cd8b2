#pragma once

#include <memory>

#include "platform/foundation/Archivable.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"
#include "transport/Namespace.h"

namespace velora::transport {

// What the caching URL protocol keeps of one load: the body bytes, the reply
// and, when the load was redirected, the request it was redirected to.
class WvCachedData : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "WvCachedData";
    static constexpr const char* kDataKey = "data";
    static constexpr const char* kResponseKey = "response";
    static constexpr const char* kRedirectRequestKey = "redirectRequest";

    WvCachedData(Bytes data, URLResponseRef response, URLRequestRef redirectRequest);
    // Nullptr for an archive without a reply: it counts as no copy.
    static std::shared_ptr<WvCachedData> fromCoder(KeyedUnarchiver& coder);

    const Bytes& data() const { return data_; }
    const URLResponseRef& response() const { return response_; }
    const URLRequestRef& redirectRequest() const { return redirectRequest_; }

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    Bytes data_;
    URLResponseRef response_;
    URLRequestRef redirectRequest_;
};

}  // namespace velora::transport
