/*
 * Turns a dictionary of user name and password into a permanent credential and saves it for the
 * request's host or its proxy, under the realm the request holds at that moment.
 */
#include "platform/net/URLCredentialStorage.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Credentials kept across launches in the platform's credential store, used
// only by requests with useKeychainPersistence on.

namespace {

std::optional<URLCredential> credentialFrom(const DictRef& credentials) {
    if (!credentials) return std::nullopt;
    Value user = credentials->get(TxSessionStore::kUsernameKey);
    Value password = credentials->get(TxSessionStore::kPasswordKey);
    // If either entry is missing or not a string, no credential is made and the save methods
    // return without storing anything.
    if (!user.isString() || !password.isString()) return std::nullopt;
    return URLCredential(user.string(), password.string(), URLCredential::kPersistencePermanent);
}

}  // namespace

void TxHTTPRequest::saveCredentialsToKeychain(const DictRef& credentials) {
    auto credential = credentialFrom(credentials);
    if (!credential) return;
    // A URL without a port is filed under port 0, so a lookup must pass 0 as well, not the
    // scheme's usual port.
    saveCredentialsForHost(*credential, url_->host(), url_->port().value_or(0), url_->scheme(), authenticationRealm_);
}

void TxHTTPRequest::saveProxyCredentialsToKeychain(const DictRef& credentials) {
    auto credential = credentialFrom(credentials);
    if (!credential) return;
    saveCredentialsForProxy(*credential, proxyHost_, proxyPort_, proxyAuthenticationRealm_);
}

}  // namespace velora::transport
