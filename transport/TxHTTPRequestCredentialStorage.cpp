/*
 * Saves, finds and removes the default credential of a host or a proxy in the platform's shared
 * credential storage. Each call builds a protection space from its arguments and uses it as the
 * key, so a lookup or removal must give the same host, port, realm and, for a host, protocol as
 * the save did. Proxy calls share one helper that fixes the proxy type. No state is kept here.
 */
#include "platform/net/URLCredentialStorage.h"
#include "transport/TxHTTPRequest.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

// Every proxy entry is filed under the HTTP proxy type, so saving, finding and removing agree on
// the key.
URLProtectionSpace proxySpace(const std::string& proxyHost, int port, const std::string& realm) {
    return URLProtectionSpace::proxy(proxyHost, port, URLProtectionSpace::kProxyTypeHTTP, realm);
}

void removeDefaultCredential(const URLProtectionSpace& space) {
    URLCredentialStorage& storage = URLCredentialStorage::sharedCredentialStorage();
    // Removal needs the credential itself, hence the lookup first; if the space has no default,
    // nothing happens.
    if (auto credential = storage.defaultCredential(space)) storage.removeCredential(*credential, space);
}

}  // namespace

void TxHTTPRequest::saveCredentialsForHost(const URLCredential& credential, const std::string& host, int port,
                                           const std::string& protocol, const std::string& realm) {
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(credential,
                                                                         URLProtectionSpace::server(host, port, protocol, realm));
}

void TxHTTPRequest::saveCredentialsForProxy(const URLCredential& credential, const std::string& proxyHost, int port,
                                            const std::string& realm) {
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(credential, proxySpace(proxyHost, port, realm));
}

std::optional<URLCredential> TxHTTPRequest::savedCredentialsForHost(const std::string& host, int port,
                                                                    const std::string& protocol,
                                                                    const std::string& realm) {
    return URLCredentialStorage::sharedCredentialStorage().defaultCredential(URLProtectionSpace::server(host, port, protocol, realm));
}

// The unnamed third argument is ignored, since proxySpace has no place for a protocol: asking with
// "http" or "https" finds the same entry.
std::optional<URLCredential> TxHTTPRequest::savedCredentialsForProxy(const std::string& proxyHost, int port,
                                                                     const std::string&, const std::string& realm) {
    return URLCredentialStorage::sharedCredentialStorage().defaultCredential(proxySpace(proxyHost, port, realm));
}

void TxHTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                             const std::string& realm) {
    removeDefaultCredential(URLProtectionSpace::server(host, port, protocol, realm));
}

void TxHTTPRequest::removeCredentialsForProxy(const std::string& proxyHost, int port, const std::string& realm) {
    removeDefaultCredential(proxySpace(proxyHost, port, realm));
}

}  // namespace velora::transport
