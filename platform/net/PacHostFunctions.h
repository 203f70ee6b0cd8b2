#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The host-name and address helpers that proxy auto-configuration scripts
// call. Host names compare without regard to case. Addresses are IPv4, in
// dotted form. The DNS helpers block on the system resolver. Thread-safe.
class PacHostFunctions {
public:
    // A name without a dot.
    static bool isPlainHostName(std::string_view host);
    // `host` ends with `domain` (".example.com").
    static bool dnsDomainIs(std::string_view host, std::string_view domain);
    // `host` is `fullName`, or is plain and the first label of `fullName`.
    static bool localHostOrDomainIs(std::string_view host, std::string_view fullName);
    // The number of dots.
    static int dnsDomainLevels(std::string_view host);
    // `text` matches the shell pattern `pattern` ("*" any run, "?" any one byte).
    static bool shExpMatch(std::string_view text, std::string_view pattern);
    // The first IPv4 address of `host` (an address stands for itself).
    static std::optional<std::string> dnsResolve(std::string_view host);
    static bool isResolvable(std::string_view host);
    // The address of `host` masked by `mask` equals `pattern` masked by it.
    static bool isInNet(std::string_view host, std::string_view pattern, std::string_view mask);
    // The first IPv4 address of an interface that is up and not the loopback;
    // the loopback address when there is none.
    static std::string myIpAddress();
};

}  // namespace velora::platform::net
