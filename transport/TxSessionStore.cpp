/*
 * Keeps the credentials and cookies of the running session in process-wide lists shared by all
 * requests. A credential record says where it applies and carries the login under kCredentialsKey;
 * storing one replaces the record with the same credentials, and the find methods pick one for a
 * URL or a proxy. One lock covers both credential lists and a second one the cookies. The public
 * methods take the lock they need, while removeRecord and passesFilters take none and are called
 * with it held.
 */
#include "transport/TxSessionStore.h"

#include <algorithm>

#include "platform/net/HTTPCookieStorage.h"
#include "transport/TxCachePolicy.h"
#include "transport/TxDefaultCache.h"
#include "transport/Namespace.h"

namespace velora::transport {

TxSessionStore::Stores& TxSessionStore::stores() {
    // A local static is set up once even when several threads arrive together. As it is never
    // destroyed, code still running at process exit can use it.
    static auto* shared = new Stores();  // class-wide, never released
    return *shared;
}

std::vector<DictRef> TxSessionStore::sessionCredentialsStore() {
    std::lock_guard guard(stores().lock);
    // The list is copied under the lock, so the caller can walk it while other threads change the
    // store.
    return stores().server;
}

std::vector<DictRef> TxSessionStore::sessionProxyCredentialsStore() {
    std::lock_guard guard(stores().lock);
    return stores().proxy;
}

// The caller must hold stores().lock, which is not taken again here. Erasing one record is enough,
// because the store methods remove a match before each push and so keep no two with the same
// credentials.
void TxSessionStore::removeRecord(std::vector<DictRef>& store, const DictRef& credentials) {
    auto found = std::find_if(store.begin(), store.end(),
                              [&](const DictRef& record) { return record->get(kCredentialsKey).dict() == credentials; });
    if (found != store.end()) store.erase(found);
}

void TxSessionStore::storeAuthenticationCredentialsInSessionStore(const DictRef& record) {
    std::lock_guard guard(stores().lock);
    // Removing and appending happen under one lock, so no lookup sees the record missing in
    // between. The new record goes to the end, which counts because the find methods walk the list
    // from the front.
    removeRecord(stores().server, record->get(kCredentialsKey).dict());
    stores().server.push_back(record);
}

void TxSessionStore::storeProxyAuthenticationCredentialsInSessionStore(const DictRef& record) {
    std::lock_guard guard(stores().lock);
    removeRecord(stores().proxy, record->get(kCredentialsKey).dict());
    stores().proxy.push_back(record);
}

void TxSessionStore::removeAuthenticationCredentialsFromSessionStore(const DictRef& credentials) {
    std::lock_guard guard(stores().lock);
    removeRecord(stores().server, credentials);
}

void TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(const DictRef& credentials) {
    std::lock_guard guard(stores().lock);
    removeRecord(stores().proxy, credentials);
}

void TxSessionStore::clearSession() {
    {
        std::lock_guard guard(stores().lock);
        stores().server.clear();
    }
    // Runs after the credential lock has been released, so the two locks are never held together.
    // The empty list also takes the former session cookies out of the shared cookie storage.
    setSessionCookies({});
    if (auto cache = TxDefaultCache::cache()) cache->clearCachedResponsesForStoragePolicy(CacheStorageSession);
}

std::vector<HTTPCookieRef> TxSessionStore::sessionCookies() {
    std::lock_guard guard(stores().cookieLock);
    return stores().cookies;
}

void TxSessionStore::setSessionCookies(std::vector<HTTPCookieRef> cookies) {
    std::lock_guard guard(stores().cookieLock);
    // The old cookies leave the shared storage before the list is replaced, as afterwards nothing
    // here would tell which ones they were.
    for (const auto& cookie : stores().cookies) HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(cookie);
    stores().cookies = std::move(cookies);
}

void TxSessionStore::addSessionCookie(const HTTPCookieRef& cookie) {
    std::lock_guard guard(stores().cookieLock);
    auto& cookies = stores().cookies;
    auto same = std::find_if(cookies.begin(), cookies.end(),
                             [&](const HTTPCookieRef& stored) { return stored->sameIdentity(*cookie); });
    // A cookie of the same identity is replaced, not doubled. Erasing comes before push_back,
    // which may reallocate the vector and make `same` invalid.
    if (same != cookies.end()) cookies.erase(same);
    cookies.push_back(cookie);
}

bool TxSessionStore::passesFilters(const DictRef& record, const std::string& realm, const std::string& username,
                                   const std::string& password) {
    Value recordRealm = record->get(kRealmKey);
    // The realm rules a record out only when both sides name one and they differ; an empty `realm`
    // or a record without one passes.
    if (!realm.empty() && recordRealm.isString() && recordRealm.string() != realm) return false;
    // The login is compared only when both parts are given; a user name without a password filters
    // nothing.
    if (username.empty() || password.empty()) return true;
    DictRef credentials = record->get(kCredentialsKey).dict();
    return credentials && credentials->get(kUsernameKey).string() == username &&
           credentials->get(kPasswordKey).string() == password;
}

DictRef TxSessionStore::findSessionAuthenticationCredentials(const Url& url, const std::string& realm,
                                                             const std::string& username, const std::string& password) {
    std::lock_guard guard(stores().lock);
    DictRef closeMatch;
    for (const DictRef& record : stores().server) {
        auto recordURL = Url::parse(record->get(kURLKey).string());
        if (!recordURL) continue;
        bool exact = *recordURL == url;
        if (!exact) {
            bool portsMatch = url.port() == recordURL->port();
            bool sameServer = recordURL->host() == url.host() && portsMatch && recordURL->scheme() == url.scheme();
            // Once a close match is held, other records of that server are passed over, but the
            // loop goes on because a later exact URL still wins. With records for /a and then /b
            // on one server, a request for /b gets the second and one for /c gets the first.
            if (closeMatch || !sameServer) continue;
        }
        // An exact URL has to pass the filters too, so a record with another realm does not
        // displace a close match that fits.
        if (!passesFilters(record, realm, username, password)) continue;
        if (exact) return record;
        closeMatch = record;
    }
    return closeMatch;
}

DictRef TxSessionStore::findSessionProxyAuthenticationCredentials(const std::string& proxyHost, int proxyPort) {
    std::lock_guard guard(stores().lock);
    for (const DictRef& record : stores().proxy) {
        // Host and port must both be equal; realm and login play no part, so the first record kept
        // for the proxy answers.
        if (record->get(kHostKey).string() == proxyHost && record->get(kPortKey).intValue() == proxyPort) return record;
    }
    return nullptr;
}

}  // namespace velora::transport
