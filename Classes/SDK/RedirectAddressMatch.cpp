/*
 * Decides whether an opened address is the registered one by parsing both and narrowing step by
 * step: origin first, then path. User information is looked for last and in the raw text, so a
 * different place answers Different whether or not it carries any.
 */
#include "Classes/SDK/RedirectAddressMatch.h"

#include <strings.h>

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// An explicit port wins over the default, so https without a port and https with :443 both give
// 443. Other schemes without a port give nullopt, and two nullopts compare equal in sameOrigin,
// where the schemes must match as well.
std::optional<int> effectivePort(const Url& url) {
    if (url.port()) return url.port();
    if (equalIgnoringCase(url.scheme(), "http")) return kHttpPort;
    if (equalIgnoringCase(url.scheme(), "https")) return kHttpsPort;
    return std::nullopt;
}

}  // namespace

RedirectAddressMatch::Result RedirectAddressMatch::compare(std::string_view address, std::string_view redirect) {
    const auto url = Url::parse(address);
    const auto expected = Url::parse(redirect);
    if (!url || !expected || expected->host().empty() || !samePlace(*url, *expected)) return Result::Different;
    return hasUserInformation(address) ? Result::SameWithUserInfo : Result::Same;
}

bool RedirectAddressMatch::sameOrigin(const Url& address, const Url& reference) {
    return !address.scheme().empty() && equalIgnoringCase(address.scheme(), reference.scheme()) &&
           equalIgnoringCase(address.host(), reference.host()) && effectivePort(address) == effectivePort(reference);
}

bool RedirectAddressMatch::samePlace(const Url& address, const Url& reference) {
    return sameOrigin(address, reference) && address.path() == reference.path();
}

bool RedirectAddressMatch::hasUserInformation(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string_view rest = address.substr(scheme + 3);
    // The authority ends at the first of / ? #, so in "host/x?m=@" only "host" is searched and the
    // @ in the query does not count.
    return rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos;
}

}  // namespace velora::app
