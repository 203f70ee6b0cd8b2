/*
 * Turns proxy environment variables into a settings dictionary, and works out from such a
 * dictionary which proxy a URL should use. The two halves meet only in the dictionary:
 * settingsFromEnvironment parses the addresses into proxy descriptions, and copyProxiesForURL
 * reads them back without touching the environment. No state is kept between calls, so a changed
 * variable shows only in a dictionary made afterwards. An address that yields no proxy leaves its
 * key out, and the lookup then answers with the none type.
 */
#include "platform/net/SystemProxySettings.h"

#include <cstdlib>

#include "platform/foundation/Text.h"
#include "platform/net/NoProxyList.h"
#include "platform/net/ProxyDescription.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::string_view kSchemeSeparator = "://";
constexpr std::string_view kDefaultProxyScheme = "http";
// Matched as a prefix, so "socks", "socks4" and "socks5h" all count as SOCKS.
constexpr std::string_view kSocksSchemePrefix = "socks";
constexpr int kHTTPDefaultPort = 80;
constexpr int kHTTPSDefaultPort = 443;
constexpr int kSOCKSDefaultPort = 1080;

// The comparisons are exact, so the caller lowers the case first. A scheme that is neither https
// nor socks gets 80.
int defaultPort(std::string_view lowerCaseScheme) {
    if (lowerCaseScheme == "https") return kHTTPSDefaultPort;
    if (lowerCaseScheme.starts_with(kSocksSchemePrefix)) return kSOCKSDefaultPort;
    return kHTTPDefaultPort;
}

}  // namespace

DictRef SystemProxySettings::copySystemProxySettings() {
    return settingsFromEnvironment([](std::string_view name) {
        // The name is copied because a string_view need not end in a null character, which getenv
        // relies on. An unset variable gives a null pointer, from which no std::string may be
        // built.
        const char* value = std::getenv(std::string(name).c_str());
        return std::string(value ? value : "");
    });
}

DictRef SystemProxySettings::settingsFromEnvironment(const Environment& environment) {
    auto settings = Dict::make();
    if (auto http = proxyFromAddress(variable(environment, kHTTPProxyEnv), "http")) {
        settings->set(kHTTPProxyKey, http);
    }
    if (auto https = proxyFromAddress(variable(environment, kHTTPSProxyEnv), "https")) {
        settings->set(kHTTPSProxyKey, https);
    }
    auto exceptions = std::make_shared<Array>();
    for (std::string& entry : NoProxyList::split(variable(environment, kNoProxyEnv))) {
        exceptions->push(std::move(entry));
    }
    settings->set(kExceptionsListKey, exceptions);
    std::string scriptUrl = variable(environment, kAutoConfigURLEnv);
    if (!scriptUrl.empty()) settings->set(kAutoConfigURLKey, scriptUrl);
    return settings;
}

// An empty lower case value counts as unset: with http_proxy="" and HTTP_PROXY="cache:3128" the
// answer is "cache:3128".
std::string SystemProxySettings::variable(const Environment& environment, std::string_view lowerCaseName) {
    std::string value = environment(lowerCaseName);
    return value.empty() ? environment(Text::uppercase(lowerCaseName)) : value;
}

DictRef SystemProxySettings::proxyFromAddress(std::string_view address, std::string_view proxiedScheme) {
    std::string trimmed = Text::trimWhitespaceAndNewlines(address);
    if (trimmed.empty()) return nullptr;
    if (trimmed.find(kSchemeSeparator) == std::string::npos) {
        trimmed = std::string(kDefaultProxyScheme) + std::string(kSchemeSeparator) + trimmed;
    }
    auto url = Url::parse(trimmed);
    if (!url || url->host().empty()) return nullptr;
    std::string scheme = Text::lowercase(url->scheme());
    const char* type = scheme.starts_with(kSocksSchemePrefix) ? ProxyDescription::kCFProxyTypeSOCKS
                                                               : ProxyDescription::httpTypeForScheme(proxiedScheme);
    return ProxyDescription::proxy(type, url->host(), url->port().value_or(defaultPort(scheme)));
}

ArrayRef SystemProxySettings::copyProxiesForURL(const Url& url, const DictRef& settings) {
    if (!settings) return nullptr;
    std::string scheme = Text::lowercase(url.scheme());
    Value chosen;
    // The order sets the precedence: an exception beats the script, and the script beats the
    // proxies. For a scheme other than http and https, chosen stays empty and becomes the none
    // type below.
    if (bypassesProxies(url, *settings)) {
        chosen = ProxyDescription::none();
    } else if (auto scriptUrl = settings->get(kAutoConfigURLKey)) {
        chosen = ProxyDescription::autoConfiguration(scriptUrl.string());
    } else if (scheme == "http" || scheme == "https") {
        chosen = settings->get(scheme == "https" ? kHTTPSProxyKey : kHTTPProxyKey).deepCopy();
    }
    return Array::make({chosen ? chosen : Value(ProxyDescription::none())});
}

bool SystemProxySettings::bypassesProxies(const Url& url, const Dict& settings) {
    std::vector<std::string> entries;
    if (auto list = settings.get(kExceptionsListKey).array()) {
        for (const Value& entry : *list) entries.push_back(entry.string());
    }
    return NoProxyList(entries).matches(url.host(), url.port().value_or(defaultPort(Text::lowercase(url.scheme()))));
}

}  // namespace velora::platform::net
