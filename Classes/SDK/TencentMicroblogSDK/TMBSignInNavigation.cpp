#include "Classes/SDK/TencentMicroblogSDK/TMBSignInNavigation.h"

#include "platform/foundation/Text.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::string_view kGrantMarker = "access_token=";

std::string lower(std::string_view text) { return Text::lowercase(text); }

int effectivePort(const Url& url) {
    if (url.port()) return *url.port();
    const std::string scheme = lower(url.scheme());
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return -1;
}

}  // namespace

TMBSignInNavigation::Decision TMBSignInNavigation::decide(std::string_view address, const std::string& redirectURI,
                                                          const std::string& tencentHost) {
    const auto parsed = Url::parse(address);
    if (!parsed || hasUserInformation(address, *parsed)) return {};
    const bool carriesGrant = address.find(kGrantMarker) != std::string_view::npos;
    const auto redirect = Url::parse(redirectURI);
    if (redirect && samePlace(*parsed, *redirect)) {
        if (parsed->fragment().find(kGrantMarker) != std::string::npos) {
            return {Action::TakeGrant, parsed->fragment()};
        }
        return {carriesGrant ? Action::Refuse : Action::Load, {}};
    }
    const auto host = Url::parse(tencentHost);
    if (!carriesGrant && host && underHost(*parsed, *host)) return {Action::Load, {}};
    return {};
}

bool TMBSignInNavigation::sameOrigin(const Url& address, const Url& reference) {
    return !address.scheme().empty() && lower(address.scheme()) == lower(reference.scheme()) &&
           lower(address.host()) == lower(reference.host()) && effectivePort(address) == effectivePort(reference);
}

bool TMBSignInNavigation::samePlace(const Url& address, const Url& reference) {
    return sameOrigin(address, reference) && address.path() == reference.path();
}

bool TMBSignInNavigation::underHost(const Url& address, const Url& host) {
    if (!sameOrigin(address, host)) return false;
    const std::string& base = host.path();
    if (base.empty() || base == "/") return true;
    const std::string& path = address.path();
    return path == base || (path.starts_with(base) && (base.ends_with('/') || path[base.size()] == '/'));
}

bool TMBSignInNavigation::hasUserInformation(std::string_view address, const Url& parsed) {
    if (!parsed.user().empty() || !parsed.password().empty()) return true;
    // An empty user ("http://@host/") still names one.
    const std::size_t start = address.find("://");
    if (start == std::string_view::npos) return false;
    const std::string_view rest = address.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos;
}

}  // namespace velora::app
