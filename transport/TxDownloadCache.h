#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RecursiveLock.h"
#include "transport/TxCacheDelegate.h"
#include "transport/TxCachePolicy.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The transport's disk cache of GET responses. Under its root, "SessionStore"
// holds responses kept for this process (emptied whenever the root is set)
// and "PermanentStore" those kept until removed. A URL's files are named by
// the MD5 digest of its address: the headers (a property list, with the
// status and the expiry added) as KEY.cachedheaders, the body as KEY.EXT,
// EXT being the URL's extension, or "html" for none, a script extension or
// one that is not plain letters and digits. Every write is atomic.
//
// Every operation holds accessLock (recursive), so the cache may be used from
// any thread. Directory failures raise an Exception named
// kFileExistsAtCachePath, kFailedToCreateCacheDirectory,
// kFailedToTraverseCacheDirectory or kFailedToRemoveCacheFile.
class TxDownloadCache : public TxCacheDelegate {
public:
    static constexpr const char* kSharedCacheDirectory = "TxHTTPRequestCache";
    static constexpr const char* kSessionStoreDirectory = "SessionStore";
    static constexpr const char* kPermanentStoreDirectory = "PermanentStore";
    static constexpr const char* kHeadersExtension = "cachedheaders";
    static constexpr const char* kHTMLExtension = "html";

    static constexpr const char* kFileExistsAtCachePath = "FileExistsAtCachePath";
    static constexpr const char* kFileExistsReasonFormat =
        "Cannot create a directory for the cache at '%@', because a file already exists";
    static constexpr const char* kFailedToCreateCacheDirectory = "FailedToCreateCacheDirectory";
    static constexpr const char* kCreateReasonFormat = "Failed to create a directory for the cache at '%@'";
    static constexpr const char* kFailedToTraverseCacheDirectory = "FailedToTraverseCacheDirectory";
    static constexpr const char* kTraverseReasonFormat = "Listing cache directory failed at path '%@'";
    static constexpr const char* kFailedToRemoveCacheFile = "FailedToRemoveCacheFile";
    static constexpr const char* kRemoveReasonFormat = "Failed to remove cached data at path '%@'";

    // Made on first use, rooted in the Caches directory.
    static std::shared_ptr<TxDownloadCache> sharedCache();
    // Nullopt for an empty address.
    static std::optional<std::string> keyForURL(const Url& url);
    static bool serverAllowsResponseCachingForRequest(const TxHTTPRequest& request);
    static const std::vector<std::string>& fileExtensionsToHandleAsHTML();

    TxDownloadCache() = default;

    std::optional<std::string> storagePath() const;
    void setStoragePath(const std::string& path);
    std::int32_t defaultCachePolicy() const override;
    // CachePolicyDefault stores CachePolicyRevalidateWhenStale.
    void setDefaultCachePolicy(std::int32_t policy);
    RecursiveLock& accessLock() const { return accessLock_; }
    bool shouldRespectCacheControlHeaders() const { return shouldRespectCacheControlHeaders_; }
    void setShouldRespectCacheControlHeaders(bool respect) { shouldRespectCacheControlHeaders_ = respect; }

    // The name inside the session store, else inside the permanent store,
    // where a file of that name exists.
    std::optional<std::string> pathToFile(const std::string& name) const;

    std::optional<Date> expiryDateForRequest(const TxHTTPRequest& request, double maxAge) override;
    void updateExpiryForRequest(const TxHTTPRequest& request, double maxAge) override;
    bool canUseCachedDataForRequest(const TxHTTPRequest& request) override;
    void removeCachedDataForRequest(const TxHTTPRequest& request) override;
    bool isCachedDataCurrentForRequest(const TxHTTPRequest& request) override;
    void storeResponseForRequest(const TxHTTPRequest& request, double maxAge) override;
    void removeCachedDataForURL(const Url& url) override;
    DictRef cachedResponseHeadersForURL(const Url& url) override;
    std::optional<Bytes> cachedResponseDataForURL(const Url& url) override;
    std::optional<std::string> pathToCachedResponseDataForURL(const Url& url) override;
    std::optional<std::string> pathToCachedResponseHeadersForURL(const Url& url) override;
    std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(const TxHTTPRequest& request) override;
    std::optional<std::string> pathToStoreCachedResponseDataForRequest(const TxHTTPRequest& request) override;
    void clearCachedResponsesForStoragePolicy(std::int32_t storagePolicy) override;

private:
    using Lock = std::lock_guard<RecursiveLock>;

    mutable RecursiveLock accessLock_;
    std::optional<std::string> storagePath_;
    std::int32_t defaultCachePolicy_ = CachePolicyRevalidateWhenStale;
    std::atomic<bool> shouldRespectCacheControlHeaders_{true};

    static std::optional<std::string> headersFileName(const Url& url);
    static std::optional<std::string> bodyFileName(const Url& url);
    static std::string storeDirectoryName(std::int32_t storagePolicy);
    std::optional<std::string> pathToStore(const std::optional<std::string>& name, std::int32_t storagePolicy) const;
    void createDirectory(const std::string& path) const;
    bool isStorable(const TxHTTPRequest& request) const;
    void writeBody(const TxHTTPRequest& request, const std::string& bodyPath) const;
};

}  // namespace velora::transport
