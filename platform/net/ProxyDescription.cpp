/*
 * Builds the dictionaries that describe how a URL is carried, and checks the values that go into
 * them. Each one holds a type, which tells a reader what other keys to expect: host and port for a
 * proxy, the script's URL for auto-configuration, nothing more for no proxy. The port given to
 * proxy is stored as it comes, so text from outside goes through parsePort first.
 */
#include "platform/net/ProxyDescription.h"

#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Text.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr int kHighestPort = 65535;

}  // namespace

DictRef ProxyDescription::none() {
    return Dict::make({{kCFProxyTypeKey, kCFProxyTypeNone}});
}

DictRef ProxyDescription::proxy(std::string_view type, std::string host, int port) {
    return Dict::make({{kCFProxyTypeKey, type}, {kCFProxyHostNameKey, std::move(host)}, {kCFProxyPortNumberKey, port}});
}

DictRef ProxyDescription::autoConfiguration(std::string scriptUrl) {
    return Dict::make({{kCFProxyTypeKey, kCFProxyTypeAutoConfigurationURL},
                       {kCFProxyAutoConfigurationURLKey, std::move(scriptUrl)}});
}

const char* ProxyDescription::httpTypeForScheme(std::string_view scheme) {
    return Text::lowercase(scheme) == "https" ? kCFProxyTypeHTTPS : kCFProxyTypeHTTP;
}

std::optional<int> ProxyDescription::parsePort(std::string_view text) {
    const auto port = DecimalNumber::parse<int>(text);
    // Port 0 is refused along with negative numbers.
    if (!port || *port <= 0 || *port > kHighestPort) return std::nullopt;
    return port;
}

}  // namespace velora::platform::net
