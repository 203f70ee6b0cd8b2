/*
 * Stores responses on disk as two files per address, a property list of headers and a body, in a
 * session store or a permanent one below storagePath_. File names come from a hash of the address,
 * so lookups need no index. A request first asks canUseCachedDataForRequest(), and after its reply
 * storeResponseForRequest() writes the entry or updateExpiryForRequest() extends it. Storing adds
 * an expiry time to the headers, which isCachedDataCurrentForRequest() later compares with the
 * clock. Public methods call each other while holding accessLock_, so it must stay a lock its
 * owner can take again.
 */
#include "transport/TxDownloadCache.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/TxHTTPRequest.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kMaxAgeDirective = "max-age=";

// A name part taken from the address must not be able to leave the folder.
bool isPlainExtension(const std::string& extension) {
    // True for an empty extension too, which bodyFileName() therefore checks separately. Dots and
    // slashes fail the test. The unsigned char parameter matters, as isalnum() must not be given a
    // negative value.
    return std::all_of(extension.begin(), extension.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// Wall-clock time, because expiry times are saved to disk and must still make sense to a later
// run.
double nowSince1970() { return Clock::current().wallNow().secondsSince1970; }

// "public, Max-Age=3600" gives 3600: the search ignores case, and strtod() stops at the first
// character that is not part of the number. A directive without a number gives 0, not nullopt.
std::optional<double> maxAgeOf(const std::string& cacheControl) {
    std::string lower = Text::lowercase(cacheControl);
    auto found = lower.find(kMaxAgeDirective);
    if (found == std::string::npos) return std::nullopt;
    return std::strtod(lower.c_str() + found + std::char_traits<char>::length(kMaxAgeDirective), nullptr);
}

void raise(const char* name, const char* reasonFormat, const std::string& path) {
    throw Exception(name, format(reasonFormat, path));
}

}  // namespace

std::shared_ptr<TxDownloadCache> TxDownloadCache::sharedCache() {
    // Built once even when threads arrive together. If setStoragePath() throws, the static stays
    // uninitialized and the next call tries again.
    static const std::shared_ptr<TxDownloadCache> shared = [] {
        auto cache = std::make_shared<TxDownloadCache>();
        cache->setStoragePath(Paths::cachesDirectory() + "/" + kSharedCacheDirectory);
        return cache;
    }();
    return shared;
}

// These extensions name the script that made the reply, not the type of its content, so
// bodyFileName() replaces them with the HTML one.
const std::vector<std::string>& TxDownloadCache::fileExtensionsToHandleAsHTML() {
    static const std::vector<std::string> extensions = {"asp", "aspx", "jsp", "php", "rb", "py", "pl", "cgi"};
    return extensions;
}

std::optional<std::string> TxDownloadCache::keyForURL(const Url& url) {
    std::string address = url.absoluteString();
    if (address.empty()) return std::nullopt;
    // One trailing slash is dropped, so addresses ending in "/a/" and "/a" share an entry.
    if (address.back() == '/') address.pop_back();
    // The digest gives every address a name of 32 hex digits, whatever its length or characters.
    return Hex::encode(Digest::md5(Digest::bytesOf(address)), Hex::Case::Upper);
}

std::optional<std::string> TxDownloadCache::headersFileName(const Url& url) {
    auto key = keyForURL(url);
    if (!key) return std::nullopt;
    return *key + "." + kHeadersExtension;
}

std::optional<std::string> TxDownloadCache::bodyFileName(const Url& url) {
    auto key = keyForURL(url);
    if (!key) return std::nullopt;
    std::string extension = url.pathExtension();
    const auto& scripts = fileExtensionsToHandleAsHTML();
    // "photo.JPG" keeps "JPG" as written, while "index.php", "INDEX.PHP" and a path without an
    // extension get the HTML extension.
    if (extension.empty() || !isPlainExtension(extension) ||
        std::find(scripts.begin(), scripts.end(), Text::lowercase(extension)) != scripts.end()) {
        extension = kHTMLExtension;
    }
    return *key + "." + extension;
}

std::string TxDownloadCache::storeDirectoryName(std::int32_t storagePolicy) {
    // Any value other than CacheStorageSession selects the permanent store.
    return storagePolicy == CacheStorageSession ? kSessionStoreDirectory : kPermanentStoreDirectory;
}

std::optional<std::string> TxDownloadCache::storagePath() const {
    Lock lock(accessLock_);
    return storagePath_;
}

void TxDownloadCache::setStoragePath(const std::string& path) {
    Lock lock(accessLock_);
    // Runs while storagePath_ still names the old folder, so the session entries there are removed
    // before the cache moves away. On the first call there is no path yet and nothing happens.
    clearCachedResponsesForStoragePolicy(CacheStorageSession);
    storagePath_ = path;
    for (const std::string& directory : {path, path + "/" + kSessionStoreDirectory, path + "/" + kPermanentStoreDirectory}) {
        createDirectory(directory);
    }
    // Session entries found in the new folder were left by earlier use and must not be served as
    // part of this session. Permanent entries stay.
    clearCachedResponsesForStoragePolicy(CacheStorageSession);
}

void TxDownloadCache::createDirectory(const std::string& path) const {
    FileManager& files = FileManager::defaultManager();
    bool isDirectory = false;
    if (files.fileExists(path, isDirectory)) {
        if (!isDirectory) raise(kFileExistsAtCachePath, kFileExistsReasonFormat, path);
        return;
    }
    files.createDirectory(path, true);
    // Success is judged by whether the path exists afterwards, not by what the call returned.
    if (!files.fileExists(path)) raise(kFailedToCreateCacheDirectory, kCreateReasonFormat, path);
}

std::int32_t TxDownloadCache::defaultCachePolicy() const {
    Lock lock(accessLock_);
    return defaultCachePolicy_;
}

void TxDownloadCache::setDefaultCachePolicy(std::int32_t policy) {
    Lock lock(accessLock_);
    // The default policy cannot refer to itself, so CachePolicyDefault is replaced by a concrete
    // policy.
    defaultCachePolicy_ = policy == CachePolicyDefault ? CachePolicyRevalidateWhenStale : policy;
}

std::optional<std::string> TxDownloadCache::pathToFile(const std::string& name) const {
    Lock lock(accessLock_);
    if (!storagePath_) return std::nullopt;
    // The session store is searched first, so its file wins when both stores hold the same name.
    // Only files that exist are returned.
    for (const char* store : {kSessionStoreDirectory, kPermanentStoreDirectory}) {
        std::string path = *storagePath_ + "/" + store + "/" + name;
        if (FileManager::defaultManager().fileExists(path)) return path;
    }
    return std::nullopt;
}

// Unlike pathToFile(), this names the place to write to, whether or not a file is there, and looks
// only at the store of the given policy.
std::optional<std::string> TxDownloadCache::pathToStore(const std::optional<std::string>& name,
                                                        std::int32_t storagePolicy) const {
    Lock lock(accessLock_);
    if (!storagePath_ || !name) return std::nullopt;
    return *storagePath_ + "/" + storeDirectoryName(storagePolicy) + "/" + *name;
}

std::optional<std::string> TxDownloadCache::pathToCachedResponseHeadersForURL(const Url& url) {
    auto name = headersFileName(url);
    return name ? pathToFile(*name) : std::nullopt;
}

std::optional<std::string> TxDownloadCache::pathToCachedResponseDataForURL(const Url& url) {
    auto name = bodyFileName(url);
    return name ? pathToFile(*name) : std::nullopt;
}

std::optional<std::string> TxDownloadCache::pathToStoreCachedResponseHeadersForRequest(const TxHTTPRequest& request) {
    auto url = request.url();
    return url ? pathToStore(headersFileName(*url), request.cacheStoragePolicy()) : std::nullopt;
}

std::optional<std::string> TxDownloadCache::pathToStoreCachedResponseDataForRequest(const TxHTTPRequest& request) {
    auto url = request.url();
    return url ? pathToStore(bodyFileName(*url), request.cacheStoragePolicy()) : std::nullopt;
}

DictRef TxDownloadCache::cachedResponseHeadersForURL(const Url& url) {
    // Held over both the lookup and the read, so another thread cannot clear the entry through
    // this cache in between.
    Lock lock(accessLock_);
    auto path = pathToCachedResponseHeadersForURL(url);
    return path ? PropertyList::readFromFile(*path).dict() : nullptr;
}

std::optional<Bytes> TxDownloadCache::cachedResponseDataForURL(const Url& url) {
    Lock lock(accessLock_);
    auto path = pathToCachedResponseDataForURL(url);
    return path ? FileManager::defaultManager().contentsAtPath(*path) : std::nullopt;
}

// The first source that applies wins: the caller's maxAge, then max-age of the reply, then its
// Expires header. At time 1000 a maxAge of 60 gives 1060, while a maxAge of 0 leaves the choice to
// the headers.
std::optional<Date> TxDownloadCache::expiryDateForRequest(const TxHTTPRequest& request, double maxAge) {
    if (maxAge > 0) return Date{nowSince1970() + maxAge};
    DictRef headers = request.responseHeaders();
    if (auto cacheControl = HTTPHeaderFields::value(headers, HTTPHeaderNames::kCacheControl)) {
        if (auto age = maxAgeOf(*cacheControl)) return Date{nowSince1970() + *age};
    }
    if (auto expires = HTTPHeaderFields::value(headers, HTTPHeaderNames::kExpires)) {
        return DateFormatter::dateFromRFC1123String(*expires);
    }
    return std::nullopt;
}

// Rewrites only the headers file in the store of the request's own policy; the body is not
// touched. Without stored headers or a new expiry nothing changes.
void TxDownloadCache::updateExpiryForRequest(const TxHTTPRequest& request, double maxAge) {
    Lock lock(accessLock_);
    auto path = pathToStoreCachedResponseHeadersForRequest(request);
    DictRef headers = path ? PropertyList::readFromFile(*path).dict() : nullptr;
    if (!headers) return;
    auto expiry = expiryDateForRequest(request, maxAge);
    if (!expiry) return;
    headers->set(kExpiresHeader, Value(expiry->secondsSince1970));
    PropertyList::writeToFile(Value(headers), *path);
}

// The policy is a set of flags tested in order of precedence, so CachePolicyNoRead overrides all
// the others.
bool TxDownloadCache::canUseCachedDataForRequest(const TxHTTPRequest& request) {
    std::int32_t policy = request.cachePolicy();
    if (policy & CachePolicyNoRead) return false;
    // Answers true even when nothing is stored, so the caller must be ready to find no data.
    if (policy & CachePolicyCacheOnly) return true;
    auto url = request.url();
    if (!url || !cachedResponseHeadersForURL(*url) || !pathToCachedResponseDataForURL(*url)) return false;
    // CachePolicyPreferCache takes an entry of any age. CachePolicyCacheOnFailure does so only
    // once the request is complete, so it does not stop the request from being tried first.
    if ((policy & CachePolicyPreferCache) || ((policy & CachePolicyCacheOnFailure) && request.complete())) return true;
    // CachePolicyRevalidateAlways counts only when response headers have arrived; before that the
    // answer is false and the server gets asked. CachePolicyRevalidateWhenStale may accept the
    // entry before anything is sent.
    if ((policy & CachePolicyRevalidateWhenStale) || ((policy & CachePolicyRevalidateAlways) && request.responseHeaders())) {
        return isCachedDataCurrentForRequest(request);
    }
    return false;
}

bool TxDownloadCache::isCachedDataCurrentForRequest(const TxHTTPRequest& request) {
    Lock lock(accessLock_);
    auto url = request.url();
    if (!storagePath_ || !url) return false;
    DictRef cached = cachedResponseHeadersForURL(*url);
    if (!cached || !pathToCachedResponseDataForURL(*url)) return false;
    // 304 is the server's own statement that the stored copy is still valid, so neither validators
    // nor expiry are checked.
    if (request.responseStatusCode() == 304) return true;
    DictRef received = request.responseHeaders();
    // Before a reply is complete there is nothing to compare, and the expiry time below decides
    // alone.
    if (received && request.complete()) {
        // A validator missing on either side proves nothing: not current.
        for (const char* name : {HTTPHeaderNames::kETag, HTTPHeaderNames::kLastModified}) {
            auto now = HTTPHeaderFields::value(received, name);
            if (!now || now != HTTPHeaderFields::value(cached, name)) return false;
        }
    }
    if (!shouldRespectCacheControlHeaders_) return true;
    Value expires = cached->get(kExpiresHeader);
    // An expiry of 1000 is still current at 1000 and stale just after it. An entry stored without
    // an expiry counts as stale.
    return !expires.isNil() && expires.doubleValue() >= nowSince1970();
}

bool TxDownloadCache::serverAllowsResponseCachingForRequest(const TxHTTPRequest& request) {
    DictRef headers = request.responseHeaders();
    // A missing header becomes an empty string, which forbids nothing.
    std::string cacheControl =
        Text::lowercase(HTTPHeaderFields::value(headers, HTTPHeaderNames::kCacheControl).value_or(""));
    std::string pragma = Text::lowercase(HTTPHeaderFields::value(headers, HTTPHeaderNames::kPragma).value_or(""));
    return cacheControl != "no-cache" && cacheControl != "no-store" && pragma != "no-cache";
}

bool TxDownloadCache::isStorable(const TxHTTPRequest& request) const {
    // Redirects are kept along with plain successes. A 304 is not on the list, so storing it
    // cannot replace a full entry with a reply that has no body.
    static constexpr int kStorableStatuses[] = {200, 301, 302, 303, 307};
    if (request.error() || !request.responseHeaders() || (request.cachePolicy() & CachePolicyNoWrite)) return false;
    int status = request.responseStatusCode();
    if (std::find(std::begin(kStorableStatuses), std::end(kStorableStatuses), status) == std::end(kStorableStatuses)) {
        return false;
    }
    return !shouldRespectCacheControlHeaders_ || serverAllowsResponseCachingForRequest(request);
}

void TxDownloadCache::storeResponseForRequest(const TxHTTPRequest& request, double maxAge) {
    Lock lock(accessLock_);
    if (!isStorable(request)) return;
    auto headersPath = pathToStoreCachedResponseHeadersForRequest(request);
    auto bodyPath = pathToStoreCachedResponseDataForRequest(request);
    if (!headersPath || !bodyPath) return;
    // A deep copy, because the changes below are meant for the stored entry and must not show up
    // in the request's own headers.
    DictRef headers = request.responseHeaders()->deepCopy();
    auto encodingName = HTTPHeaderFields::storedName(*headers, HTTPHeaderNames::kContentEncoding);
    // Without this header a reader of the entry is not told to inflate the body again.
    if (encodingName && request.isResponseCompressed()) headers->remove(*encodingName);
    // When no expiry can be worked out the header is left out, and the entry is then current only
    // after a 304 or when cache headers are not respected.
    if (auto expiry = expiryDateForRequest(request, maxAge)) headers->set(kExpiresHeader, Value(expiry->secondsSince1970));
    // The status is saved with the headers, since a stored reply may be a redirect and not a 200.
    headers->set(kStatusCodeHeader, Value(request.responseStatusCode()));
    PropertyList::writeToFile(Value(headers), *headersPath);
    writeBody(request, *bodyPath);
}

void TxDownloadCache::writeBody(const TxHTTPRequest& request, const std::string& bodyPath) const {
    FileManager& files = FileManager::defaultManager();
    // A body held in memory is preferred; the downloaded file is used only when there is none.
    if (auto body = request.responseData()) {
        files.writeAtomically(bodyPath, *body);
        return;
    }
    const std::string& downloaded = request.downloadDestinationPath();
    // When the download was written straight to the entry's path, the body is already in place.
    if (downloaded.empty() || downloaded == bodyPath) return;
    // Copied beside the entry first, so the entry is replaced whole or not at all.
    std::string partial = bodyPath + ".partial";
    // A copy left over from an interrupted attempt would otherwise be in the way.
    files.removeItem(partial);
    if (!files.copyItem(downloaded, partial)) return;
    std::error_code ignored;
    // The error_code overload keeps a failed rename from throwing.
    std::filesystem::rename(partial, bodyPath, ignored);
}

void TxDownloadCache::removeCachedDataForURL(const Url& url) {
    Lock lock(accessLock_);
    if (!storagePath_) return;
    // The two files are looked up separately, so an entry with only one of them is removed as
    // well.
    for (const auto& path : {pathToCachedResponseHeadersForURL(url), pathToCachedResponseDataForURL(url)}) {
        if (path) FileManager::defaultManager().removeItem(*path);
    }
}

void TxDownloadCache::removeCachedDataForRequest(const TxHTTPRequest& request) {
    if (auto url = request.url()) removeCachedDataForURL(*url);
}

void TxDownloadCache::clearCachedResponsesForStoragePolicy(std::int32_t storagePolicy) {
    Lock lock(accessLock_);
    if (!storagePath_) return;
    FileManager& files = FileManager::defaultManager();
    std::string store = *storagePath_ + "/" + storeDirectoryName(storagePolicy);
    bool isDirectory = false;
    // A store folder that does not exist counts as already empty.
    if (!files.fileExists(store, isDirectory) || !isDirectory) return;
    auto entries = files.contentsOfDirectory(store);
    if (!entries) raise(kFailedToTraverseCacheDirectory, kTraverseReasonFormat, store);
    for (const auto& entry : *entries) {
        // The first entry that cannot be removed ends the loop with an exception, and those after
        // it stay. The folder itself is kept for new entries.
        if (!files.removeItem(store + "/" + entry)) raise(kFailedToRemoveCacheFile, kRemoveReasonFormat, store);
    }
}

}  // namespace velora::transport
