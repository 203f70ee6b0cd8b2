#include "platform/net/URLCredentialStorage.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"

// Credentials kept across launches in the platform's credential store, used
// only by requests with useKeychainPersistence on.

namespace {

std::optional<URLCredentialStorage::Credential> credentialFrom(const DictRef& credentials) {
    if (!credentials) return std::nullopt;
    Value user = credentials->get(TxSessionStore::kUsernameKey);
    Value password = credentials->get(TxSessionStore::kPasswordKey);
    if (!user.isString() || !password.isString()) return std::nullopt;
    return URLCredentialStorage::Credential{user.string(), password.string()};
}

DictRef dictionaryFrom(const std::optional<URLCredentialStorage::Credential>& credential) {
    if (!credential) return nullptr;
    return Dict::make({{TxSessionStore::kUsernameKey, Value(credential->user)},
                       {TxSessionStore::kPasswordKey, Value(credential->password)}});
}

}  // namespace

void TxHTTPRequest::saveCredentials(const DictRef& credentials, const std::string& host, int port,
                                    const std::string& protocol, const std::string& realm) {
    auto credential = credentialFrom(credentials);
    if (!credential) return;
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(*credential, {host, port, protocol, realm, false});
}

void TxHTTPRequest::saveCredentialsForProxy(const DictRef& credentials, const std::string& host, int port,
                                            const std::string& realm) {
    auto credential = credentialFrom(credentials);
    if (!credential) return;
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(*credential, {host, port, "", realm, true});
}

DictRef TxHTTPRequest::savedCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                               const std::string& realm) {
    return dictionaryFrom(
        URLCredentialStorage::sharedCredentialStorage().defaultCredential({host, port, protocol, realm, false}));
}

DictRef TxHTTPRequest::savedCredentialsForProxy(const std::string& host, int port, const std::string& realm) {
    return dictionaryFrom(URLCredentialStorage::sharedCredentialStorage().defaultCredential({host, port, "", realm, true}));
}

void TxHTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                             const std::string& realm) {
    URLCredentialStorage::sharedCredentialStorage().removeDefaultCredential({host, port, protocol, realm, false});
}

void TxHTTPRequest::removeCredentialsForProxy(const std::string& host, int port, const std::string& realm) {
    URLCredentialStorage::sharedCredentialStorage().removeDefaultCredential({host, port, "", realm, true});
}

void TxHTTPRequest::saveCredentialsToKeychain(const DictRef& credentials) {
    saveCredentials(credentials, url_->host(), url_->port().value_or(0), url_->scheme(), authenticationRealm_);
}

void TxHTTPRequest::saveProxyCredentialsToKeychain(const DictRef& credentials) {
    saveCredentialsForProxy(credentials, proxyHost_, proxyPort_, proxyAuthenticationRealm_);
}
