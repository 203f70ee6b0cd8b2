/*
 * Finds the user name and password to answer a server's or proxy's challenge with, and passes
 * accepted ones on to the saved credentials. Each lookup walks its sources in order, moves on
 * while either half of the pair is missing, and ends in credentialsDictionary(), which turns the
 * result into a dictionary or null. The realm, the proxy's scheme and the authentication object of
 * a side steer the lookup, so they have to be filled in from the challenge before it runs.
 */
#include "transport/TxRequestCredentials.h"

#include "transport/TxSavedCredentials.h"
#include "transport/TxSessionStore.h"
#include "transport/Namespace.h"

namespace velora::transport {

void TxRequestCredentials::releaseAuthenticationObjects() {
    server.authentication.reset();
    proxy.authentication.reset();
}

// Only what the caller configures is carried over. Applied credentials, retry counts, realms,
// schemes and authentication objects belong to one exchange, so a new request starts with its own.
void TxRequestCredentials::copySettingsTo(TxRequestCredentials& other) const {
    other.useKeychainPersistence = useKeychainPersistence;
    other.useSessionPersistence = useSessionPersistence;
    other.shouldPresentCredentialsBeforeChallenge = shouldPresentCredentialsBeforeChallenge;
    for (bool forProxy : {false, true}) {
        const Side& from = side(forProxy);
        Side& to = other.side(forProxy);
        to.username = from.username;
        to.password = from.password;
        to.domain = from.domain;
        to.shouldPresentDialog = from.shouldPresentDialog;
    }
}

DictRef TxRequestCredentials::credentialsDictionary(std::string user, const std::string& password, bool needsDomain,
                                                    const std::string& firstDomain, const std::string& secondDomain) {
    if (user.empty() || password.empty()) return nullptr;
    auto credentials = Dict::make({{TxSessionStore::kUsernameKey, Value(user)},
                                   {TxSessionStore::kPasswordKey, Value(password)}});
    // Without a need for a domain the user name stays as written, so "CORP\ann" is kept whole.
    if (!needsDomain) return credentials;
    std::string domain = firstDomain;
    auto backslash = user.find('\\');
    // With no domain given, "CORP\ann" has its one backslash at index 4 and splits into domain
    // "CORP" and user "ann". A name with two backslashes is ambiguous, so it stays whole and
    // secondDomain is used. A given firstDomain wins over both, and the name is then left unsplit.
    if (domain.empty() && backslash != std::string::npos && user.find('\\', backslash + 1) == std::string::npos) {
        domain = user.substr(0, backslash);
        credentials->set(TxSessionStore::kUsernameKey, Value(user.substr(backslash + 1)));
    } else if (domain.empty()) {
        domain = secondDomain;
    }
    credentials->set(TxSessionStore::kAccountDomainKey, Value(domain));
    return credentials;
}

DictRef TxRequestCredentials::findServerCredentials(const std::optional<Url>& url,
                                                    const TxRequestCredentials* main) const {
    std::string user = url ? url->user() : "";
    std::string password = url ? url->password() : "";
    // Half a pair in the URL is not combined with the other half from a request: a complete pair
    // from main, or else from this request, replaces both.
    if (user.empty() || password.empty()) {
        if (main && main->server.hasUserAndPassword()) {
            user = main->server.username;
            password = main->server.password;
        } else if (server.hasUserAndPassword()) {
            user = server.username;
            password = server.password;
        }
    }
    if ((user.empty() || password.empty()) && useKeychainPersistence && url) {
        // Port 0 stands for a URL without a port. saveServerCredentials() uses the same host,
        // port, scheme and realm, and the two must stay alike or saved credentials will not be
        // found again.
        if (auto saved = TxSavedCredentials::forHost(url->host(), url->port().value_or(0), url->scheme(), server.realm)) {
            user = saved->user();
            password = saved->password();
        }
    }
    // Once releaseAuthenticationObjects() has run there is no object to ask, and the dictionary
    // carries no account domain.
    bool needsDomain = server.authentication && server.authentication->requiresAccountDomain();
    return credentialsDictionary(user, password, needsDomain, server.domain, "");
}

DictRef TxRequestCredentials::findProxyCredentials(const std::string& proxyHost, int proxyPort,
                                                   const TxRequestCredentials* main) const {
    std::string user;
    std::string password;
    if (main && main->proxy.hasUserAndPassword()) {
        user = main->proxy.username;
        password = main->proxy.password;
    } else if (proxy.hasUserAndPassword()) {
        user = proxy.username;
        password = proxy.password;
    }
    // For NTLM the server's user name and password also serve the proxy when neither request has a
    // complete proxy pair. This comes before the saved credentials, so a complete server pair
    // keeps them from being read.
    if ((user.empty() || password.empty()) && proxy.scheme == HTTPAuthentication::kNTLMScheme) {
        user = server.username;
        password = server.password;
    }
    // Saved proxy credentials are read only when the request keeps credentials.
    if ((user.empty() || password.empty()) && useKeychainPersistence) {
        if (auto saved = TxSavedCredentials::forProxy(proxyHost, proxyPort, proxy.realm)) {
            user = saved->user();
            password = saved->password();
        }
    }
    bool needsDomain = proxy.authentication && proxy.authentication->requiresAccountDomain();
    // The server's domain is the last choice: proxy.domain comes first, then a domain written into
    // the user name.
    return credentialsDictionary(user, password, needsDomain, proxy.domain, server.domain);
}

void TxRequestCredentials::saveServerCredentials(const DictRef& credentials, const Url& url) const {
    auto credential = TxSavedCredentials::credentialFrom(credentials);
    if (!credential) return;
    TxSavedCredentials::saveForHost(*credential, url.host(), url.port().value_or(0), url.scheme(), server.realm);
}

void TxRequestCredentials::saveProxyCredentials(const DictRef& credentials, const std::string& proxyHost,
                                                int proxyPort) const {
    auto credential = TxSavedCredentials::credentialFrom(credentials);
    if (!credential) return;
    TxSavedCredentials::saveForProxy(*credential, proxyHost, proxyPort, proxy.realm);
}

}  // namespace velora::transport
