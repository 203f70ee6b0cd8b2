/*
 * Sorts a web page's navigation by checks made in a fixed order: unusable addresses, then the
 * redirect URI, then the Tencent host. What no check accepts falls to the default Decision, a
 * refusal.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBSignInNavigation.h"

#include "Classes/SDK/RedirectAddressMatch.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::string_view kGrantMarker = "access_token=";

}  // namespace

TMBSignInNavigation::Decision TMBSignInNavigation::decide(std::string_view address, const std::string& redirectURI,
                                                          const std::string& tencentHost) {
    const auto parsed = Url::parse(address);
    if (!parsed || RedirectAddressMatch::hasUserInformation(address)) return {};
    const bool carriesGrant = address.find(kGrantMarker) != std::string_view::npos;
    const auto redirect = Url::parse(redirectURI);
    if (redirect && RedirectAddressMatch::samePlace(*parsed, *redirect)) {
        if (parsed->fragment().find(kGrantMarker) != std::string::npos) {
            return {Action::TakeGrant, parsed->fragment()};
        }
        // At the redirect URI, a marker outside the fragment, such as in the query, leads to
        // refusal.
        return {carriesGrant ? Action::Refuse : Action::Load, {}};
    }
    const auto host = Url::parse(tencentHost);
    if (!carriesGrant && host && underHost(*parsed, *host)) return {Action::Load, {}};
    return {};
}

bool TMBSignInNavigation::underHost(const Url& address, const Url& host) {
    if (!RedirectAddressMatch::sameOrigin(address, host)) return false;
    const std::string& base = host.path();
    if (base.empty() || base == "/") return true;
    const std::string& path = address.path();
    // With base "/oauth", "/oauth/show" passes but "/oauthx" does not, as its character 6 is "x".
    // That index is valid because a path that starts with the base and differs from it is longer.
    return path == base || (path.starts_with(base) && (base.ends_with('/') || path[base.size()] == '/'));
}

}  // namespace velora::app
