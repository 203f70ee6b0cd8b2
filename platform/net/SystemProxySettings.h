#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The system's proxy settings, read from the environment as Linux programs
// share them: http_proxy and https_proxy ("[scheme://][user@]host[:port]"; a
// socks scheme makes a SOCKS proxy; the port defaults to the scheme's),
// no_proxy (see NoProxyList), each also in upper case with the lower case
// preferred, and VELORA_PROXY_AUTOCONFIG_URL, the address of a proxy
// auto-configuration script, which takes precedence over both proxies.
// Credentials in a proxy address are not carried. Thread-safe.
class SystemProxySettings {
public:
    static constexpr const char* kHTTPProxyEnv = "http_proxy";
    static constexpr const char* kHTTPSProxyEnv = "https_proxy";
    static constexpr const char* kNoProxyEnv = "no_proxy";
    static constexpr const char* kAutoConfigURLEnv = "VELORA_PROXY_AUTOCONFIG_URL";

    // Keys of the settings dictionary: the two proxies as proxy descriptions,
    // the no_proxy entries as an array of texts, the script address as text.
    static constexpr const char* kHTTPProxyKey = "HTTPProxy";
    static constexpr const char* kHTTPSProxyKey = "HTTPSProxy";
    static constexpr const char* kExceptionsListKey = "ExceptionsList";
    static constexpr const char* kAutoConfigURLKey = "ProxyAutoConfigURLString";

    // A variable's value, empty when it is not set.
    using Environment = std::function<std::string(std::string_view name)>;

    static DictRef copySystemProxySettings();
    static DictRef settingsFromEnvironment(const Environment& environment);

    // The proxies for `url` under `settings`, best first: one description of
    // the none type for a host that bypasses proxies or a scheme without one,
    // of the auto-configuration type when a script is set, else of the
    // scheme's proxy. nullptr when there are no settings.
    static ArrayRef copyProxiesForURL(const Url& url, const DictRef& settings);

private:
    static std::string variable(const Environment& environment, std::string_view lowerCaseName);
    static DictRef proxyFromAddress(std::string_view address, std::string_view proxiedScheme);
    static bool bypassesProxies(const Url& url, const Dict& settings);
};

}  // namespace velora::platform::net
