/*
 * Holds one set of service addresses behind a mutex and swaps it as a whole. useServerSet() and
 * useLoopback() build a complete Hosts value and pass it to write(); the getters go through
 * read(), which returns a copy. Because each getter locks separately, two calls in a row can see
 * different sets when another thread changes the set between them.
 */
#include "Classes/SDK/MicroblogSettings.h"

#include <cstdlib>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kTencentPath = "/mb/tencent";
constexpr const char* kSinaPath = "/mb/sina";
constexpr const char* kDoubanSitePath = "/mb/douban";
constexpr const char* kDoubanApiPath = "/mb/douban-api";
constexpr const char* kTwitterPath = "/mb/twitter";
constexpr const char* kMicroblogSitePath = "/mb/site";

constexpr const char* kReleaseTencentHost = "tencent-microblog.invalid";
constexpr const char* kReleaseSinaHost = "sina-microblog.invalid";
constexpr const char* kReleaseDoubanSiteHost = "douban-site.invalid";
constexpr const char* kReleaseDoubanApiHost = "douban-api.invalid";
constexpr const char* kReleaseTwitterHost = "twitter.invalid";
constexpr const char* kReleaseMicroblogSite = "http://microblog.velora.invalid";

std::string environmentOr(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : fallback;
}

// Removes every slash at the end, not just one, because the paths joined to the result begin with
// a slash. An address made only of slashes becomes empty.
std::string withoutFinalSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

std::string release(const char* scheme, const char* host) { return std::string(scheme) + "://" + host; }

}  // namespace

MicroblogSettings& MicroblogSettings::shared() {
    // Created on first use, which the language guarantees happens once even with several threads.
    // It is never deleted, so it can still be used while other static objects are destroyed at
    // exit.
    static MicroblogSettings* instance = new MicroblogSettings;
    return *instance;
}

// The environment is first read here, so variables have to be set before the first call of
// shared() to count for the starting set.
MicroblogSettings::MicroblogSettings() { useServerSet(false); }

void MicroblogSettings::useServerSet(bool releaseSet) {
    if (!releaseSet) {
        // Reads the environment again on each call and replaces addresses given earlier to
        // useLoopback().
        useLoopback(environmentOr(Config::kCloudUrlVariable, Config::kDefaultCloudUrl),
                    environmentOr(Config::kCloudHttpsUrlVariable, Config::kDefaultCloudHttpsUrl));
        return;
    }
    // The values follow the field order of Hosts: HTTPS before HTTP for Tencent, Sina and Twitter,
    // single HTTP entries for Douban and the site. All fields are strings, so two swapped entries
    // would still compile.
    write({release("https", kReleaseTencentHost), release("http", kReleaseTencentHost),
           release("https", kReleaseSinaHost), release("http", kReleaseSinaHost),
           release("http", kReleaseDoubanSiteHost), release("http", kReleaseDoubanApiHost),
           release("https", kReleaseTwitterHost), release("http", kReleaseTwitterHost), kReleaseMicroblogSite});
}

void MicroblogSettings::useLoopback(const std::string& httpBase, const std::string& httpsBase) {
    const std::string http = withoutFinalSlash(httpBase);
    const std::string https = withoutFinalSlash(httpsBase);
    // The same field order applies here. A base "B/" has lost its slash by now, so the Sina entry
    // becomes "B/mb/sina".
    write({https + kTencentPath, http + kTencentPath, https + kSinaPath, http + kSinaPath, http + kDoubanSitePath,
           http + kDoubanApiPath, https + kTwitterPath, http + kTwitterPath, http + kMicroblogSitePath});
}

std::string MicroblogSettings::tencentHttpsHost() const { return read(&Hosts::tencentHttps); }
std::string MicroblogSettings::tencentHttpHost() const { return read(&Hosts::tencentHttp); }
std::string MicroblogSettings::sinaHttpsHost() const { return read(&Hosts::sinaHttps); }
std::string MicroblogSettings::sinaHttpHost() const { return read(&Hosts::sinaHttp); }
std::string MicroblogSettings::doubanSiteHost() const { return read(&Hosts::doubanSite); }
std::string MicroblogSettings::doubanApiHost() const { return read(&Hosts::doubanApi); }
std::string MicroblogSettings::twitterHttpsHost() const { return read(&Hosts::twitterHttps); }
std::string MicroblogSettings::twitterHttpHost() const { return read(&Hosts::twitterHttp); }
std::string MicroblogSettings::microblogSite() const { return read(&Hosts::microblogSite); }

std::string MicroblogSettings::oauthCallback() const {
    const auto site = Url::parse(microblogSite());
    return std::string(kCallbackScheme) + "://" + (site ? site->host() : std::string());
}

// The member pointer lets one locked function serve all the getters. The copy is made while the
// lock is held, so a later write() does not affect the caller's string.
std::string MicroblogSettings::read(std::string Hosts::*field) const {
    std::lock_guard lock(mutex_);
    return hosts_.*field;
}

// The new set is complete before the lock is taken, so the lock covers just the move and no reader
// meets a half-written address.
void MicroblogSettings::write(Hosts hosts) {
    std::lock_guard lock(mutex_);
    hosts_ = std::move(hosts);
}

}  // namespace velora::app
