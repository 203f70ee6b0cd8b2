/*
 * Turns the cache's answers and the request's policy bits into the decisions of one exchange:
 * answer from the store, revalidate, fall back on failure, or store. The steps check cache_ first,
 * so a request without a cache simply gets no stored answers. answersAtStart belongs before the
 * others, since it replaces the default policy with the cache's own, whose bits validatorHeaders
 * and answersOnFailure then test.
 */
#include "transport/TxResponseCacheUse.h"

#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/TxCachePolicy.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kGetMethod = "GET";

}  // namespace

void TxResponseCacheUse::forgetUnlessGet(const std::string& method) {
    // Letting go of the cache turns off all later steps at once. The comparison is exact, so "get"
    // loses the cache too.
    if (method != kGetMethod) cache_.reset();
}

bool TxResponseCacheUse::answersAtStart(const TxHTTPRequest& request) {
    if (!cache_) return false;
    if (policy_ == CachePolicyDefault) policy_ = cache_->defaultCachePolicy();
    return cache_->canUseCachedDataForRequest(request);
}

DictRef TxResponseCacheUse::validatorHeaders(const Url& url) const {
    auto validators = Dict::make();
    // Returns an empty dictionary rather than null when there is nothing to revalidate.
    if (!cache_ || !(policy_ & (CachePolicyRevalidateWhenStale | CachePolicyRevalidateAlways))) return validators;
    DictRef cached = cache_->cachedResponseHeadersForURL(url);
    if (auto etag = HTTPHeaderFields::value(cached, HTTPHeaderNames::kETag)) {
        validators->set(HTTPHeaderNames::kIfNoneMatch, Value(*etag));
    }
    if (auto modified = HTTPHeaderFields::value(cached, HTTPHeaderNames::kLastModified)) {
        validators->set(HTTPHeaderNames::kIfModifiedSince, Value(*modified));
    }
    return validators;
}

bool TxResponseCacheUse::answersAfterHeaders(const TxHTTPRequest& request) {
    if (!cache_ || !cache_->canUseCachedDataForRequest(request)) return false;
    // The expiry is renewed only after the cache has agreed to answer this request.
    cache_->updateExpiryForRequest(request, secondsToCache_);
    return true;
}

bool TxResponseCacheUse::answersOnFailure(const TxHTTPRequest& request) const {
    return cache_ && (policy_ & CachePolicyCacheOnFailure) && cache_->canUseCachedDataForRequest(request);
}

std::optional<TxResponseCacheUse::StoredReply> TxResponseCacheUse::storedReply(const Url& url) const {
    if (!cache_) return std::nullopt;
    DictRef headers = cache_->cachedResponseHeadersForURL(url);
    auto bodyPath = cache_->pathToCachedResponseDataForURL(url);
    // Headers without a body path, or a path without headers, count as no stored reply.
    if (!headers || !bodyPath) return std::nullopt;
    return StoredReply{headers, *bodyPath};
}

void TxResponseCacheUse::store(const TxHTTPRequest& request) const {
    if (cache_) cache_->storeResponseForRequest(request, secondsToCache_);
}

}  // namespace velora::transport
