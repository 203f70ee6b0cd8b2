/*
 * Answers a proxy script's questions about hosts, either from the text alone or with the system's
 * resolver and interface list. The text helpers compare lowercased copies or count dots. The
 * address helpers pass IPv4 addresses as dotted text and turn them back into in_addr for
 * arithmetic, so isInNet and isResolvable both rest on dnsResolve. No state is kept between calls,
 * so each lookup of a name asks the resolver again.
 */
#include "platform/net/PacHostFunctions.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/Text.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr const char* kLoopbackAddress = "127.0.0.1";

std::optional<in_addr> parseIPv4(std::string_view text) {
    in_addr address{};
    // The copy supplies the terminating zero that inet_pton needs and a string_view does not
    // promise.
    if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1) return std::nullopt;
    return address;
}

std::string formatIPv4(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

bool PacHostFunctions::isPlainHostName(std::string_view host) {
    return host.find('.') == std::string_view::npos;
}

bool PacHostFunctions::dnsDomainIs(std::string_view host, std::string_view domain) {
    return Text::lowercase(host).ends_with(Text::lowercase(domain));
}

bool PacHostFunctions::localHostOrDomainIs(std::string_view host, std::string_view fullName) {
    std::string lowerHost = Text::lowercase(host);
    std::string lowerFullName = Text::lowercase(fullName);
    if (lowerHost == lowerFullName) return true;
    return isPlainHostName(lowerHost) && lowerFullName.starts_with(lowerHost + ".");
}

int PacHostFunctions::dnsDomainLevels(std::string_view host) {
    return static_cast<int>(std::count(host.begin(), host.end(), '.'));
}

// Walks both strings once and remembers just the last star, so it needs no recursion. On a
// mismatch it returns to that star and lets it take one byte more. With "abcbd" and "a*bd", the
// star first takes nothing, "b" fits but "c" is not "d"; the star then grows to "bc" and "bd" fits
// the rest.
bool PacHostFunctions::shExpMatch(std::string_view text, std::string_view pattern) {
    std::size_t t = 0, p = 0;
    std::size_t starAt = std::string_view::npos, textAtStar = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            textAtStar = t;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;  // let the last star swallow one more byte
            t = ++textAtStar;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::string> PacHostFunctions::dnsResolve(std::string_view host) {
    // An address in dotted form is answered without asking the resolver.
    if (auto literal = parseIPv4(host)) return formatIPv4(*literal);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    // Frees the whole result list on return; the address is formatted into a string of its own
    // before that.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    return formatIPv4(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
}

bool PacHostFunctions::isResolvable(std::string_view host) {
    return dnsResolve(host).has_value();
}

bool PacHostFunctions::isInNet(std::string_view host, std::string_view pattern, std::string_view mask) {
    auto hostAddress = dnsResolve(host);
    auto patternAddress = parseIPv4(pattern);
    auto maskAddress = parseIPv4(mask);
    if (!hostAddress || !patternAddress || !maskAddress) return false;
    in_addr_t bits = maskAddress->s_addr;
    return (parseIPv4(*hostAddress)->s_addr & bits) == (patternAddress->s_addr & bits);
}

std::string PacHostFunctions::myIpAddress() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return kLoopbackAddress;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(interfaces, &freeifaddrs);
    for (const ifaddrs* each = interfaces; each; each = each->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before its
        // family is read.
        bool usable = each->ifa_addr && each->ifa_addr->sa_family == AF_INET && (each->ifa_flags & IFF_UP) &&
                      !(each->ifa_flags & IFF_LOOPBACK);
        if (usable) return formatIPv4(reinterpret_cast<const sockaddr_in*>(each->ifa_addr)->sin_addr);
    }
    return kLoopbackAddress;
}

}  // namespace velora::platform::net
