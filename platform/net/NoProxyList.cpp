#include "platform/net/NoProxyList.h"

#include "platform/foundation/Text.h"
#include "platform/net/ProxyDescription.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::string_view kSeparators = ", \t\r\n";
constexpr std::string_view kEverything = "*";

// Lower case, without IPv6 brackets, a trailing root dot or a leading "*." or ".".
std::string canonicalHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.starts_with("*")) host.remove_prefix(1);
    if (host.starts_with(".")) host.remove_prefix(1);
    if (host.ends_with(".")) host.remove_suffix(1);
    return Text::lowercase(host);
}

}  // namespace

std::vector<std::string> NoProxyList::split(std::string_view list) {
    std::vector<std::string> entries;
    std::size_t start = list.find_first_not_of(kSeparators);
    while (start != std::string_view::npos) {
        std::size_t end = list.find_first_of(kSeparators, start);
        entries.emplace_back(list.substr(start, end - start));
        start = end == std::string_view::npos ? end : list.find_first_not_of(kSeparators, end);
    }
    return entries;
}

NoProxyList::NoProxyList(const std::vector<std::string>& entries) {
    for (const std::string& text : entries) {
        if (text == kEverything) {
            matchesEverything_ = true;
        } else if (auto entry = parseEntry(text)) {
            entries_.push_back(std::move(*entry));
        }
    }
}

std::optional<NoProxyList::Entry> NoProxyList::parseEntry(std::string_view text) {
    std::size_t portColon = std::string_view::npos;
    if (text.starts_with("[")) {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return std::nullopt;
            portColon = close + 1;
        }
    } else if (text.find(':') == text.rfind(':')) {
        portColon = text.find(':');  // one colon is a port; more make a bare IPv6 address
    }
    Entry entry{canonicalHost(text.substr(0, portColon)), std::nullopt};
    if (portColon != std::string_view::npos) {
        entry.port = ProxyDescription::parsePort(text.substr(portColon + 1));
        if (!entry.port) return std::nullopt;
    }
    if (entry.host.empty()) return std::nullopt;
    return entry;
}

bool NoProxyList::matches(std::string_view host, int port) const {
    if (matchesEverything_) return true;
    std::string canonical = canonicalHost(host);
    for (const Entry& entry : entries_) {
        if (entry.port && *entry.port != port) continue;
        if (hostIsWithin(canonical, entry.host)) return true;
    }
    return false;
}

bool NoProxyList::hostIsWithin(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

}  // namespace velora::platform::net
