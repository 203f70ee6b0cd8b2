/*
 * Decides whether an opened address is the redirect address by comparing parsed parts, then looks
 * for user information in the raw text.
 */
#include "Classes/sharing/RedirectAddressMatch.h"

#include <strings.h>

#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<int> effectivePort(const Url& url) {
    if (url.port()) return url.port();
    if (equalIgnoringCase(url.scheme(), "http")) return kHttpPort;
    if (equalIgnoringCase(url.scheme(), "https")) return kHttpsPort;
    return std::nullopt;
}

// "user@" or ":@" both count, also when the parts are empty.
bool hasUserInfo(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string_view rest = address.substr(scheme + 3);
    return rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos;
}

}  // namespace

RedirectAddressMatch::Result RedirectAddressMatch::compare(std::string_view address, std::string_view redirect) {
    const auto url = Url::parse(address);
    const auto expected = Url::parse(redirect);
    // A redirect without a host is refused, or another address without one could equal it.
    if (!url || !expected || expected->host().empty()) return Result::Different;
    const bool same = equalIgnoringCase(url->scheme(), expected->scheme()) &&
                      equalIgnoringCase(url->host(), expected->host()) &&
                      effectivePort(*url) == effectivePort(*expected) && url->path() == expected->path();
    if (!same) return Result::Different;
    return hasUserInfo(address) ? Result::SameWithUserInfo : Result::Same;
}

}  // namespace velora::app
