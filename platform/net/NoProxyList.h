#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The hosts that bypass every proxy, as the environment's no_proxy names them:
// entries separated by commas or blanks; "*" names every host; an entry names
// its host and every host below it ("example.com" and ".example.com" both match
// "www.example.com"), case aside; "host:port" or "[v6]:port" only that port.
// Immutable; thread-safe.
class NoProxyList {
public:
    static std::vector<std::string> split(std::string_view list);

    explicit NoProxyList(const std::vector<std::string>& entries);

    // `host` as a URL gives it (an IPv6 address in brackets or not).
    bool matches(std::string_view host, int port) const;

private:
    struct Entry {
        std::string host;
        std::optional<int> port;
    };
    std::vector<Entry> entries_;
    bool matchesEverything_ = false;

    static std::optional<Entry> parseEntry(std::string_view text);
    static bool hostIsWithin(std::string_view host, std::string_view domain);
};

}  // namespace velora::platform::net
