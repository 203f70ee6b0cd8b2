/*
 * Fills the client's single settings object with one of two sets of server addresses. The
 * non-release set is built from two base addresses that environment variables can override; the
 * release set is made of constants. getInstance starts with the non-release set, and setBRelease
 * switches by recording the flag, applying the chosen set and then writing the values common to
 * both.
 */
#include "CloudClient/int/framework/Config.h"

#include <cstdlib>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// Names that only identify the service to itself; the same in both sets.
constexpr const char* kTolvanServerDomain = "im.velora.test";
constexpr const char* kCommunityDomain = "community.velora.test";
// One value holding five hosts: %3b is a percent-encoded semicolon, so the list is already escaped
// for use in a URL.
constexpr const char* kReqDomains =
    "cloud.velora.test%3bim.velora.test%3bmail.velora.test%3bmusic.velora.test%3bcommunity.velora.test";
constexpr const char* kAuthService = "http://cloud.velora.test";

// No product page exists yet; both sets point at a placeholder host.
constexpr const char* kClientDownloadPage = "https://download.velora.invalid/ipad";

constexpr const char* kLoopbackMobileNumber = "13800138000";

constexpr const char* kReleasePortalHost = "release-portal.invalid";
constexpr const char* kReleaseVerifyHost = "release-verify.invalid";
constexpr const char* kReleaseAasServer = "http://release-aas.invalid:8080";
constexpr const char* kReleaseOseServer = "http://release-ose.invalid:8080/salvoriaApp";
constexpr const char* kReleaseReqDomain = "http://release-token.invalid";
constexpr const char* kReleaseCommunityUrl = "http://release-community.invalid/login";
constexpr const char* kReleaseFeedBackUrl = "http://release-feedback.invalid:8080/marketPlat/feedback.action";
constexpr const char* kReleaseRMCManagerServer = "http://release-push.invalid:8080";
constexpr const char* kReleaseFeedBackUploadUrl = "http://release-feedback.invalid:8080";
constexpr const char* kReleaseMobileNumber = "13900139000";

// A variable that is unset or empty gives the fallback. Closing slashes are cut from either, so
// that appending a path such as "/community/login" leaves a single slash at the joint.
std::string loopbackBaseUrl(const char* variable, const char* fallback) {
    const char* fromEnvironment = std::getenv(variable);
    std::string base = fromEnvironment && *fromEnvironment ? fromEnvironment : fallback;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// "host:port" of an address, as the portal requests name their host.
std::string hostAndPort(const std::string& address) {
    // An address without a scheme is read from its first character.
    std::string::size_type start = address.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    return address.substr(start, address.find('/', start) - start);
}

}  // namespace

Config& Config::getInstance() {
    // Built on the first call, once even when several threads arrive together. It is never
    // deleted, so it can still be used while other statics are destroyed at exit.
    static Config* instance = [] {
        auto* config = new Config;
        config->setBRelease(false);
        return config;
    }();
    return *instance;
}

void Config::setBRelease(bool release) {
    write(bRelease_, release);
    if (release) {
        applyReleaseSet();
    } else {
        applyNonReleaseSet();
    }
    // Written again on each switch, so a channel number or catalog ID set earlier goes back to its
    // default here.
    setStrAppointCode(kAppointCode);
    setStriPadAppointCode(kiPadAppointCode);
    setSafeBoxCatalogID(kSafeBoxCatalogID);
    setChannelNumber(kDefaultChannel);
    setStrClientDownloadPage(kClientDownloadPage);
}

void Config::applyNonReleaseSet() {
    // The environment is read each time this set is applied, so a changed variable takes effect at
    // the next switch, not before.
    const std::string base = loopbackBaseUrl(kCloudUrlVariable, kDefaultCloudUrl);
    // Only host and port are kept, because the two settings filled from it take a bare host, as
    // they do in the release set.
    const std::string secureHost = hostAndPort(loopbackBaseUrl(kCloudHttpsUrlVariable, kDefaultCloudHttpsUrl));
    setStrTolvanServerDomain(kTolvanServerDomain);
    setStrTolvanServerIp(secureHost);
    setStrTolvanVerifyServer(secureHost);
    setStrAasServer(base);
    setStrOseServer(base + kCloudRoot);
    setStrReqDomain(base);
    setStrAuthService(kAuthService);
    setStrCommunityLoginUrl(base + "/community/login");
    setStrCommunityVerifyUrl(base + "/community/login");
    setStrCommunityDomain(kCommunityDomain);
    setStrReqDomains(kReqDomains);
    setStrMobileNumber(kLoopbackMobileNumber);
    setStrFeedBackUrl(base + kFeedbackPath);
}

// Reads no environment variable, so the result is the same on each machine. The Tolvan and
// community domains, the auth service and the domain list match the other set.
void Config::applyReleaseSet() {
    setStrTolvanServerDomain(kTolvanServerDomain);
    setStrTolvanServerIp(kReleasePortalHost);
    setStrTolvanVerifyServer(kReleaseVerifyHost);
    setStrAasServer(kReleaseAasServer);
    setStrOseServer(kReleaseOseServer);
    setStrReqDomain(kReleaseReqDomain);
    setStrAuthService(kAuthService);
    setStrCommunityLoginUrl(kReleaseCommunityUrl);
    setStrCommunityVerifyUrl(kReleaseCommunityUrl);
    setStrCommunityDomain(kCommunityDomain);
    setStrReqDomains(kReqDomains);
    setStrMobileNumber(kReleaseMobileNumber);
    setStrFeedBackUrl(kReleaseFeedBackUrl);
    setStrRMCManagerServer(kReleaseRMCManagerServer);
    setStrFeedBackUploadUrl(kReleaseFeedBackUploadUrl);
}

}  // namespace velora::cloud
