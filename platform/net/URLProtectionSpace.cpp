/*
 * Builds protection spaces in a normalized form and compares them part by part. Both factories go
 * through the one private constructor, each leaving empty the field that marks the other kind, so
 * a proxy with a non-empty type cannot equal a server.
 */
#include "platform/net/URLProtectionSpace.h"

#include "platform/foundation/Text.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Lowercasing once here lets operator== compare plain strings: protocol "HTTPS" is kept as "https"
// and matches it. Proxy type, realm and method keep their case, so realms "Staff" and "staff" are
// different spaces.
URLProtectionSpace::URLProtectionSpace(std::string host, int port, std::string protocol, std::string proxyType,
                                       std::string realm, std::string authenticationMethod)
    : host_(Text::lowercase(host)),
      port_(port),
      protocol_(Text::lowercase(protocol)),
      proxyType_(std::move(proxyType)),
      realm_(std::move(realm)),
      authenticationMethod_(std::move(authenticationMethod)) {}

URLProtectionSpace URLProtectionSpace::server(std::string host, int port, std::string protocol, std::string realm,
                                              std::string authenticationMethod) {
    return URLProtectionSpace(std::move(host), port, std::move(protocol), "", std::move(realm),
                              std::move(authenticationMethod));
}

URLProtectionSpace URLProtectionSpace::proxy(std::string host, int port, std::string proxyType, std::string realm,
                                             std::string authenticationMethod) {
    return URLProtectionSpace(std::move(host), port, "", std::move(proxyType), std::move(realm),
                              std::move(authenticationMethod));
}

bool URLProtectionSpace::operator==(const URLProtectionSpace& other) const {
    return host_ == other.host_ && port_ == other.port_ && protocol_ == other.protocol_ &&
           proxyType_ == other.proxyType_ && realm_ == other.realm_ &&
           authenticationMethod_ == other.authenticationMethod_;
}

}  // namespace velora::platform::net
