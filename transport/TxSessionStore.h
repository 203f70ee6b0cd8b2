#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/net/HTTPCookie.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The process-wide stores of server and proxy credentials that let a later
// request to the same server send credentials at once, and the list of
// cookies the process received. A record is a
// dictionary ("Credentials", "URL" or "Host"/"Port", "AuthenticationScheme",
// "AuthenticationRealm", "Authentication") and is known by the identity of
// its "Credentials" dictionary, not its contents. Kept in memory only, for
// the life of the process. Thread-safe (one recursive lock).
class TxSessionStore {
public:
    static constexpr const char* kCredentialsKey = "Credentials";
    static constexpr const char* kURLKey = "URL";
    static constexpr const char* kHostKey = "Host";
    static constexpr const char* kPortKey = "Port";
    static constexpr const char* kSchemeKey = "AuthenticationScheme";
    static constexpr const char* kRealmKey = "AuthenticationRealm";
    static constexpr const char* kAuthenticationKey = "Authentication";
    static constexpr const char* kUsernameKey = "kCFHTTPAuthenticationUsername";
    static constexpr const char* kPasswordKey = "kCFHTTPAuthenticationPassword";
    static constexpr const char* kAccountDomainKey = "kCFHTTPAuthenticationAccountDomain";

    static std::vector<DictRef> sessionCredentialsStore();
    static std::vector<DictRef> sessionProxyCredentialsStore();
    static void storeAuthenticationCredentialsInSessionStore(const DictRef& record);
    static void storeProxyAuthenticationCredentialsInSessionStore(const DictRef& record);
    static void removeAuthenticationCredentialsFromSessionStore(const DictRef& credentials);
    static void removeProxyAuthenticationCredentialsFromSessionStore(const DictRef& credentials);
    // Empties the server store and the session cookies; the proxy store stays.
    static void clearSession();

    static std::vector<HTTPCookieRef> sessionCookies();
    // Deletes the current session cookies from the shared cookie store, then keeps `cookies`.
    static void setSessionCookies(std::vector<HTTPCookieRef> cookies);
    // Replaces a cookie of the same domain, path and name, else appends.
    static void addSessionCookie(const HTTPCookieRef& cookie);

    // The record for exactly `url`, else the first one for its scheme, host
    // and port; skipping records of another realm (when `realm` is known) and,
    // when the request has its own user name and password, records of others.
    static DictRef findSessionAuthenticationCredentials(const Url& url, const std::string& realm,
                                                        const std::string& username, const std::string& password);
    static DictRef findSessionProxyAuthenticationCredentials(const std::string& proxyHost, int proxyPort);

private:
    struct Stores {
        std::recursive_mutex lock;
        std::vector<DictRef> server;
        std::vector<DictRef> proxy;
        std::recursive_mutex cookieLock;
        std::vector<HTTPCookieRef> cookies;
    };
    static Stores& stores();
    static void removeRecord(std::vector<DictRef>& store, const DictRef& credentials);
    static bool passesFilters(const DictRef& record, const std::string& realm, const std::string& username,
                              const std::string& password);
};

}  // namespace velora::transport
