#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/net/URLCredential.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Credentials kept across launches in the platform's credential store, as
// the default credential of a protection space (default authentication
// method); proxy spaces are HTTP proxies and have no protocol. Any thread.
class TxSavedCredentials {
public:
    static void saveForHost(const URLCredential& credential, const std::string& host, int port,
                            const std::string& protocol, const std::string& realm);
    static void saveForProxy(const URLCredential& credential, const std::string& proxyHost, int port,
                             const std::string& realm);
    static std::optional<URLCredential> forHost(const std::string& host, int port, const std::string& protocol,
                                                const std::string& realm);
    static std::optional<URLCredential> forProxy(const std::string& proxyHost, int port, const std::string& realm);
    static void removeForHost(const std::string& host, int port, const std::string& protocol, const std::string& realm);
    static void removeForProxy(const std::string& proxyHost, int port, const std::string& realm);
    // A credentials dictionary (TxSessionStore keys) as a permanent
    // credential; none without a user name and a password.
    static std::optional<URLCredential> credentialFrom(const DictRef& credentials);
};

}  // namespace velora::transport
