/*
 * Turns one cached load into a keyed archive and back. Static initialization registers the decoder
 * under the archive class name, so that an unarchiver can rebuild the object, and both directions
 * use the same keys.
 */
#include "transport/WvCachedData.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    Archivable::registerClass(WvCachedData::kArchiveClassName,
                              [](KeyedUnarchiver& coder) { return WvCachedData::fromCoder(coder); });
    return true;
}();

}  // namespace

WvCachedData::WvCachedData(Bytes data, URLResponseRef response, URLRequestRef redirectRequest)
    : data_(std::move(data)), response_(std::move(response)), redirectRequest_(std::move(redirectRequest)) {}

std::shared_ptr<WvCachedData> WvCachedData::fromCoder(KeyedUnarchiver& coder) {
    auto response = coder.decodeObjectForKey(kResponseKey).objectAs<URLResponse>();
    // The reply is decoded first because a copy without one cannot be replayed.
    if (!response) return nullptr;
    return std::make_shared<WvCachedData>(coder.decodeObjectForKey(kDataKey).data(), std::move(response),
                                          coder.decodeObjectForKey(kRedirectRequestKey).objectAs<URLRequest>());
}

void WvCachedData::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeObject(data_, kDataKey);
    coder.encodeObject(response_, kResponseKey);
    // The key is left out for a load that was not redirected; replay takes a null redirect request
    // to mean an ordinary reply with a body.
    if (redirectRequest_) coder.encodeObject(redirectRequest_, kRedirectRequestKey);
}

}  // namespace velora::transport
