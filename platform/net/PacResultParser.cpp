/*
 * Cuts a script's answer at the semicolons and turns each usable entry into a proxy description,
 * keeping the script's order of preference. Each entry passes from parse to parseEntry, which
 * splits keyword from address, and on to proxyAt, which splits host from port. A null description
 * means "skip this entry", so one bad entry does not spoil the others, and an answer with no
 * usable entry gives an empty list rather than null.
 */
#include "platform/net/PacResultParser.h"

#include "platform/foundation/Text.h"
#include "platform/net/ProxyDescription.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::string_view kEntrySeparator = ";";
constexpr std::string_view kBlanks = " \t\r\n";
constexpr int kHTTPProxyDefaultPort = 80;
constexpr int kSOCKSProxyDefaultPort = 1080;

std::string_view withoutBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // A byte that is not blank exists here, so the search from the end succeeds too: " DIRECT "
    // gives first 1, last 6 and length 6.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool isHTTPKeyword(std::string_view keyword) {
    return keyword == "PROXY" || keyword == "HTTP" || keyword == "HTTPS";
}

bool isSOCKSKeyword(std::string_view keyword) {
    return keyword == "SOCKS" || keyword == "SOCKS4" || keyword == "SOCKS5";
}

}  // namespace

ArrayRef PacResultParser::parse(std::string_view result, std::string_view proxiedScheme) {
    auto list = Array::make();
    while (!result.empty()) {
        std::size_t end = result.find(kEntrySeparator);
        if (auto description = parseEntry(withoutBlanks(result.substr(0, end)), proxiedScheme)) {
            list->push(description);
        }
        result = end == std::string_view::npos ? std::string_view() : result.substr(end + 1);
    }
    return list;
}

DictRef PacResultParser::parseEntry(std::string_view entry, std::string_view proxiedScheme) {
    std::size_t keywordEnd = entry.find_first_of(kBlanks);
    std::string keyword = Text::uppercase(entry.substr(0, keywordEnd));
    std::string_view address = keywordEnd == std::string_view::npos ? "" : withoutBlanks(entry.substr(keywordEnd));
    // DIRECT followed by anything else is not taken as direct; it falls through and is skipped.
    if (keyword == "DIRECT" && address.empty()) return ProxyDescription::none();
    if (isHTTPKeyword(keyword)) {
        return proxyAt(address, ProxyDescription::httpTypeForScheme(proxiedScheme), kHTTPProxyDefaultPort);
    }
    if (isSOCKSKeyword(keyword)) return proxyAt(address, ProxyDescription::kCFProxyTypeSOCKS, kSOCKSProxyDefaultPort);
    return nullptr;
}

// Finds where the host ends, then reads what follows as the port. "[::1]:8080" has its bracket at
// 4, so the host is "[::1]", brackets kept, and the rest ":8080". A name without a colon leaves
// the rest empty and takes defaultPort.
DictRef PacResultParser::proxyAt(std::string_view address, const char* type, int defaultPort) {
    std::size_t hostEnd = address.starts_with("[") ? address.find(']') + 1 : address.rfind(':');
    // A missing "]" gives npos + 1, which is 0, and so does a leading colon with no other after
    // it; neither leaves a host.
    if (hostEnd == 0 || address.find_first_of(kBlanks) != std::string_view::npos) return nullptr;
    std::string_view host = address.substr(0, hostEnd);
    std::string_view rest = hostEnd == std::string_view::npos ? std::string_view() : address.substr(hostEnd);
    std::optional<int> port = defaultPort;
    if (!rest.empty()) port = rest.front() == ':' ? ProxyDescription::parsePort(rest.substr(1)) : std::nullopt;
    if (host.empty() || !port) return nullptr;
    return ProxyDescription::proxy(type, std::string(host), *port);
}

}  // namespace velora::platform::net
