/*
 * Checks how the text a proxy script returns becomes a list of proxy descriptions, in order and
 * with faulty entries left out. summary() flattens a list to lines so that a whole result can be
 * compared as one string.
 */
#include <gtest/gtest.h>

#include "platform/net/PacResultParser.h"
#include "platform/net/ProxyDescription.h"

using namespace velora::platform::net;

namespace {

// One line per description: "type host:port" or the type alone.
std::string summary(const ArrayRef& list) {
    std::string text;
    for (const Value& entry : *list) {
        text += entry[ProxyDescription::kCFProxyTypeKey].string();
        // Descriptions without a host, such as the one for DIRECT, end after the type.
        if (auto host = entry[ProxyDescription::kCFProxyHostNameKey]) {
            text += " " + host.string() + ":" + std::to_string(entry[ProxyDescription::kCFProxyPortNumberKey].intValue());
        }
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(PacResultParserTest, ReadsEveryEntryInOrder) {
    struct Case {
        const char* result;
        const char* scheme;
        std::string expected;
    };
    // The scheme argument, not the entry's keyword, picks HTTP or HTTPS: PROXY under "HTTPS" gives
    // the HTTPS type, and an HTTPS entry under "http" gives the HTTP type. A missing port becomes
    // 80 for PROXY and 1080 for SOCKS. A faulty entry is dropped alone, so PROXY ok:1 is still
    // read after BOGUS.
    const Case cases[] = {
        {"DIRECT", "http", "kCFProxyTypeNone\n"},
        {"PROXY p.example:3128; SOCKS s.example:1081; DIRECT", "http",
         "kCFProxyTypeHTTP p.example:3128\nkCFProxyTypeSOCKS s.example:1081\nkCFProxyTypeNone\n"},
        {"PROXY p.example:3128", "HTTPS", "kCFProxyTypeHTTPS p.example:3128\n"},
        {"  proxy  p:1 ;direct;  ", "http", "kCFProxyTypeHTTP p:1\nkCFProxyTypeNone\n"},
        {"PROXY p; SOCKS s", "http", "kCFProxyTypeHTTP p:80\nkCFProxyTypeSOCKS s:1080\n"},
        {"HTTP h:8; HTTPS t:9; SOCKS4 a:1; SOCKS5 b:2", "http",
         "kCFProxyTypeHTTP h:8\nkCFProxyTypeHTTP t:9\nkCFProxyTypeSOCKS a:1\nkCFProxyTypeSOCKS b:2\n"},
        {"PROXY [::1]:8080; PROXY [fe80::2]", "http", "kCFProxyTypeHTTP [::1]:8080\nkCFProxyTypeHTTP [fe80::2]:80\n"},
        {"", "http", ""},
        {";;", "http", ""},
        {"QUIC q:1; PROXY; PROXY :80; PROXY h:0; PROXY h:70000; PROXY h:8x; PROXY a b:1; DIRECT x; PROXY [::1",
         "http", ""},
        {"BOGUS; PROXY ok:1", "http", "kCFProxyTypeHTTP ok:1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summary(PacResultParser::parse(c.result, c.scheme)), c.expected) << c.result;
    }
}
