#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Dict.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The platform's proxy description: a dictionary naming how one URL is carried
// (no proxy, an HTTP, HTTPS or SOCKS proxy at a host and port, or a proxy
// auto-configuration script still to be run). Lists of them come from the
// system settings and from proxy scripts, best first.
class ProxyDescription {
public:
    static constexpr const char* kCFProxyTypeKey = "kCFProxyTypeKey";
    static constexpr const char* kCFProxyHostNameKey = "kCFProxyHostNameKey";
    static constexpr const char* kCFProxyPortNumberKey = "kCFProxyPortNumberKey";
    static constexpr const char* kCFProxyAutoConfigurationURLKey = "kCFProxyAutoConfigurationURLKey";

    static constexpr const char* kCFProxyTypeNone = "kCFProxyTypeNone";
    static constexpr const char* kCFProxyTypeHTTP = "kCFProxyTypeHTTP";
    static constexpr const char* kCFProxyTypeHTTPS = "kCFProxyTypeHTTPS";
    static constexpr const char* kCFProxyTypeSOCKS = "kCFProxyTypeSOCKS";
    static constexpr const char* kCFProxyTypeAutoConfigurationURL = "kCFProxyTypeAutoConfigurationURL";

    static DictRef none();
    static DictRef proxy(std::string_view type, std::string host, int port);
    static DictRef autoConfiguration(std::string scriptUrl);

    // The proxy type that carries a URL of this scheme through an HTTP proxy:
    // HTTPS for "https" (any case), HTTP otherwise.
    static const char* httpTypeForScheme(std::string_view scheme);

    // A port as proxy settings write it: 1 to 65535 in decimal digits only.
    static std::optional<int> parsePort(std::string_view text);
};

}  // namespace velora::platform::net
