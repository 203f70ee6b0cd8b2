#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"
#include "transport/Namespace.h"

namespace velora::transport {

enum TxAuthenticationState {
    TxAuthNeededNone = 0,
    TxAuthNeededServer = 1,
    TxAuthNeededProxy = 2,
};

// What a request knows and has tried for a server's and a proxy's
// challenges: the caller's user name, password and account domain, the
// challenge object and scheme, the credentials last applied and how often,
// and where to look for more (session store, platform credential store,
// dialog). Finding credentials prefers the URL's, then those of the request
// this one measures for, then its own, then saved ones. Owned by one request:
// the settings belong to the configuring thread until start; the rest is
// used on the network thread under the request's lock (authenticationNeeded
// may be read from any thread).
class TxRequestCredentials {
public:
    using Block = std::function<void()>;

    // One side of the exchange: the server, or the proxy.
    struct Side {
        std::string username;
        std::string password;
        std::string domain;
        std::string scheme;
        std::string realm;
        HTTPAuthenticationRef authentication;
        DictRef appliedCredentials;
        int retryCount = 0;
        bool shouldPresentDialog = false;
        Block neededBlock;

        bool hasUserAndPassword() const { return !username.empty() && !password.empty(); }
    };

    TxRequestCredentials() { proxy.shouldPresentDialog = true; }

    Side server;
    Side proxy;
    std::atomic<int> authenticationNeeded{TxAuthNeededNone};
    HTTPMessageRef challengeReply;
    bool useKeychainPersistence = false;
    bool useSessionPersistence = true;
    bool shouldPresentCredentialsBeforeChallenge = true;

    Side& side(bool forProxy) { return forProxy ? proxy : server; }
    const Side& side(bool forProxy) const { return forProxy ? proxy : server; }
    void releaseAuthenticationObjects();
    // What a copy and a HEAD request of the request take over.
    void copySettingsTo(TxRequestCredentials& other) const;

    // Credentials (TxSessionStore keys) for the server at `url`; `main` is
    // the request this one measures for, if any. None without both a user
    // name and a password.
    DictRef findServerCredentials(const std::optional<Url>& url, const TxRequestCredentials* main) const;
    DictRef findProxyCredentials(const std::string& proxyHost, int proxyPort, const TxRequestCredentials* main) const;
    // Keeps applied credentials in the platform's credential store.
    void saveServerCredentials(const DictRef& credentials, const Url& url) const;
    void saveProxyCredentials(const DictRef& credentials, const std::string& proxyHost, int proxyPort) const;
    // A user written "DOMAIN\user" names the account domain when none is given.
    static DictRef credentialsDictionary(std::string user, const std::string& password, bool needsDomain,
                                         const std::string& firstDomain, const std::string& secondDomain);
};

}  // namespace velora::transport
