#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/net/ProxyDescription.h"
#include "platform/net/SystemProxySettings.h"

using namespace velora::platform::net;

namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

SystemProxySettings::Environment environmentOf(const Variables& variables) {
    return [variables](std::string_view name) {
        auto found = variables.find(name);
        return found == variables.end() ? std::string() : found->second;
    };
}

// The first description for `url`, as "type host:port", "type script-url" or the type alone.
std::string firstProxy(const Variables& variables, const char* url) {
    auto list = SystemProxySettings::copyProxiesForURL(
        *Url::parse(url), SystemProxySettings::settingsFromEnvironment(environmentOf(variables)));
    if (!list || list->empty()) return "no list";
    Value first = list->get(0);
    std::string text = first[ProxyDescription::kCFProxyTypeKey].string();
    if (auto host = first[ProxyDescription::kCFProxyHostNameKey]) {
        text += " " + host.string() + ":" + std::to_string(first[ProxyDescription::kCFProxyPortNumberKey].intValue());
    }
    if (auto script = first[ProxyDescription::kCFProxyAutoConfigurationURLKey]) text += " " + script.string();
    return text;
}

}  // namespace

TEST(SystemProxySettingsTest, ChoosesTheProxyForEachURL) {
    struct Case {
        Variables variables;
        const char* url;
        const char* expected;
    };
    const Variables both = {{"http_proxy", "http://web.proxy:3128"}, {"https_proxy", "secure.proxy:8443"}};
    const Case cases[] = {
        {{}, "http://example.com/", "kCFProxyTypeNone"},
        {both, "http://example.com/", "kCFProxyTypeHTTP web.proxy:3128"},
        {both, "HTTPS://example.com/", "kCFProxyTypeHTTPS secure.proxy:8443"},
        {both, "ftp://example.com/", "kCFProxyTypeNone"},
        {{{"http_proxy", "http://web.proxy:3128"}}, "https://example.com/", "kCFProxyTypeNone"},
        {{{"HTTP_PROXY", "upper.proxy:1"}}, "http://example.com/", "kCFProxyTypeHTTP upper.proxy:1"},
        {{{"HTTP_PROXY", "upper.proxy:1"}, {"http_proxy", "lower.proxy:2"}}, "http://e.com/",
         "kCFProxyTypeHTTP lower.proxy:2"},
        {{{"http_proxy", "http://user:secret@auth.proxy:3128/"}}, "http://e.com/", "kCFProxyTypeHTTP auth.proxy:3128"},
        {{{"http_proxy", "plain.proxy"}}, "http://e.com/", "kCFProxyTypeHTTP plain.proxy:80"},
        {{{"https_proxy", "https://tls.proxy"}}, "https://e.com/", "kCFProxyTypeHTTPS tls.proxy:443"},
        {{{"http_proxy", "socks5://socks.proxy"}}, "http://e.com/", "kCFProxyTypeSOCKS socks.proxy:1080"},
        {{{"http_proxy", " [::1]:3128 "}}, "http://e.com/", "kCFProxyTypeHTTP [::1]:3128"},
        {{{"http_proxy", "http://bad host:1"}}, "http://e.com/", "kCFProxyTypeNone"},
        {{{"http_proxy", "http://:3128"}}, "http://e.com/", "kCFProxyTypeNone"},
        {{{"http_proxy", "p:1"}, {"no_proxy", "internal.corp, localhost"}}, "http://wiki.internal.corp/",
         "kCFProxyTypeNone"},
        {{{"http_proxy", "p:1"}, {"NO_PROXY", "localhost"}}, "http://localhost:8080/", "kCFProxyTypeNone"},
        {{{"http_proxy", "p:1"}, {"no_proxy", "e.com:8080"}}, "http://e.com/", "kCFProxyTypeHTTP p:1"},
        {{{"https_proxy", "p:1"}, {"no_proxy", "e.com:443"}}, "https://e.com/", "kCFProxyTypeNone"},
        {{{"http_proxy", "p:1"}, {"VELORA_PROXY_AUTOCONFIG_URL", "http://wpad/proxy.pac"}}, "http://e.com/",
         "kCFProxyTypeAutoConfigurationURL http://wpad/proxy.pac"},
        {{{"VELORA_PROXY_AUTOCONFIG_URL", "file:///etc/proxy.pac"}, {"no_proxy", "e.com"}}, "http://e.com/",
         "kCFProxyTypeNone"},
    };
    for (const Case& c : cases) {
        std::string variables;
        for (const auto& [name, value] : c.variables) variables += name + "=" + value + " ";
        EXPECT_EQ(firstProxy(c.variables, c.url), c.expected) << variables << c.url;
    }
}

TEST(SystemProxySettingsTest, NoSettingsGiveNoList) {
    EXPECT_EQ(SystemProxySettings::copyProxiesForURL(*Url::parse("http://e.com/"), nullptr), nullptr);
}

TEST(SystemProxySettingsTest, ListsAreCopiesOfTheSettings) {
    auto settings = SystemProxySettings::settingsFromEnvironment(environmentOf({{"http_proxy", "p:1"}}));
    auto list = SystemProxySettings::copyProxiesForURL(*Url::parse("http://e.com/"), settings);
    list->get(0).dict()->set(ProxyDescription::kCFProxyHostNameKey, "changed");
    EXPECT_EQ(settings->get(SystemProxySettings::kHTTPProxyKey)[ProxyDescription::kCFProxyHostNameKey].string(), "p");
}

TEST(SystemProxySettingsTest, ReadsTheProcessEnvironment) {
    const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                           "no_proxy",   "NO_PROXY",   "VELORA_PROXY_AUTOCONFIG_URL"};
    for (const char* name : names) unsetenv(name);
    setenv("HTTPS_PROXY", "http://env.proxy:8888", 1);
    setenv("no_proxy", "skip.me", 1);
    auto settings = SystemProxySettings::copySystemProxySettings();
    for (const char* name : names) unsetenv(name);

    auto viaProxy = SystemProxySettings::copyProxiesForURL(*Url::parse("https://e.com/"), settings);
    EXPECT_EQ(viaProxy->get(0)[ProxyDescription::kCFProxyHostNameKey].string(), "env.proxy");
    EXPECT_EQ(viaProxy->get(0)[ProxyDescription::kCFProxyPortNumberKey].intValue(), 8888);
    auto skipped = SystemProxySettings::copyProxiesForURL(*Url::parse("https://skip.me/"), settings);
    EXPECT_EQ(skipped->get(0)[ProxyDescription::kCFProxyTypeKey].string(), ProxyDescription::kCFProxyTypeNone);
}
