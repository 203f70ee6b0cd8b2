/*
 * Saves, reads and removes login credentials in the shared credential storage, as the default of a
 * protection space. Each call builds its space anew from the arguments, so a lookup or removal
 * must be given the same host, port, protocol and realm as the save. Nothing is held here between
 * calls. credentialFrom turns a session dictionary into the kind of credential the save methods
 * take.
 */
#include "transport/TxSavedCredentials.h"

#include "platform/net/URLCredentialStorage.h"
#include "transport/TxSessionStore.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

// Saving, reading and removing all build their proxy space here, so they agree on the proxy type;
// a different type would address another space.
URLProtectionSpace proxySpace(const std::string& proxyHost, int port, const std::string& realm) {
    return URLProtectionSpace::proxy(proxyHost, port, URLProtectionSpace::kProxyTypeHTTP, realm);
}

void removeDefaultCredential(const URLProtectionSpace& space) {
    URLCredentialStorage& storage = URLCredentialStorage::sharedCredentialStorage();
    // The storage removes a given credential, so the default one has to be looked up first. With
    // none stored, nothing is done.
    if (auto credential = storage.defaultCredential(space)) storage.removeCredential(*credential, space);
}

}  // namespace

void TxSavedCredentials::saveForHost(const URLCredential& credential, const std::string& host, int port,
                                     const std::string& protocol, const std::string& realm) {
    // Becomes the default of a server space, the entry that forHost reads and removeForHost takes
    // away. Proxy credentials lie in proxy spaces, so a proxy with the same name and port is kept
    // apart.
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(
        credential, URLProtectionSpace::server(host, port, protocol, realm));
}

void TxSavedCredentials::saveForProxy(const URLCredential& credential, const std::string& proxyHost, int port,
                                      const std::string& realm) {
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(credential, proxySpace(proxyHost, port, realm));
}

std::optional<URLCredential> TxSavedCredentials::forHost(const std::string& host, int port, const std::string& protocol,
                                                         const std::string& realm) {
    return URLCredentialStorage::sharedCredentialStorage().defaultCredential(
        URLProtectionSpace::server(host, port, protocol, realm));
}

std::optional<URLCredential> TxSavedCredentials::forProxy(const std::string& proxyHost, int port,
                                                          const std::string& realm) {
    return URLCredentialStorage::sharedCredentialStorage().defaultCredential(proxySpace(proxyHost, port, realm));
}

void TxSavedCredentials::removeForHost(const std::string& host, int port, const std::string& protocol,
                                       const std::string& realm) {
    removeDefaultCredential(URLProtectionSpace::server(host, port, protocol, realm));
}

void TxSavedCredentials::removeForProxy(const std::string& proxyHost, int port, const std::string& realm) {
    removeDefaultCredential(proxySpace(proxyHost, port, realm));
}

std::optional<URLCredential> TxSavedCredentials::credentialFrom(const DictRef& credentials) {
    if (!credentials) return std::nullopt;
    Value user = credentials->get(TxSessionStore::kUsernameKey);
    Value password = credentials->get(TxSessionStore::kPasswordKey);
    // Tests the type and not the content: an empty password passes, while a missing or non-string
    // one gives nullopt.
    if (!user.isString() || !password.isString()) return std::nullopt;
    // Permanent persistence lets the credential outlive the process once it is saved; making it
    // here stores nothing yet.
    return URLCredential(user.string(), password.string(), URLCredential::kPersistencePermanent);
}

}  // namespace velora::transport
