#pragma once

#include <string>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Where a credential applies: a server (host, port, protocol, realm) or a
// proxy (host, port, proxy type, realm), with the authentication method. Two
// spaces are the same when every part is; host names compare without case.
class URLProtectionSpace {
public:
    static constexpr const char* kAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";
    static constexpr const char* kProxyTypeHTTP = "HTTPProxy";

    static URLProtectionSpace server(std::string host, int port, std::string protocol, std::string realm,
                                     std::string authenticationMethod = kAuthenticationMethodDefault);
    static URLProtectionSpace proxy(std::string host, int port, std::string proxyType, std::string realm,
                                    std::string authenticationMethod = kAuthenticationMethodDefault);

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // Empty for a proxy.
    const std::string& protocol() const { return protocol_; }
    // Empty for a server.
    const std::string& proxyType() const { return proxyType_; }
    bool isProxy() const { return !proxyType_.empty(); }
    // Empty when the space has none.
    const std::string& realm() const { return realm_; }
    const std::string& authenticationMethod() const { return authenticationMethod_; }

    bool operator==(const URLProtectionSpace& other) const;

private:
    URLProtectionSpace(std::string host, int port, std::string protocol, std::string proxyType, std::string realm,
                       std::string authenticationMethod);

    std::string host_;
    int port_ = 0;
    std::string protocol_;
    std::string proxyType_;
    std::string realm_;
    std::string authenticationMethod_;
};

}  // namespace velora::platform::net
