/*
 * Composes the lookup and store-page addresses from a server base and fixed paths, leaving "%@" in
 * both for format to fill in with a store id.
 */
#include "Classes/session/VersionCheckSettings.h"

#include <cstdlib>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Format.h"
#include "Classes/Namespace.h"

namespace velora::app {

VersionCheckSettings& VersionCheckSettings::shared() {
    // Never deleted, so the reference stays valid while other statics are destroyed at exit.
    static VersionCheckSettings* const settings = new VersionCheckSettings;
    return *settings;
}

VersionCheckSettings::VersionCheckSettings() { useServerSet(false); }

// Overwrites both addresses, including ones replaced by hand, but leaves storeId alone.
void VersionCheckSettings::useServerSet(bool release) {
    const char* loopback = std::getenv(Config::kCloudUrlVariable);
    std::string store = loopback && *loopback ? loopback : Config::kDefaultCloudUrl;
    if (release) store = kReleaseStoreAddress;
    while (!store.empty() && store.back() == '/') store.pop_back();
    lookupAddress = store + kLookupPath;
    storePageAddress = store + kStorePagePath;
}

std::string VersionCheckSettings::storePage(const std::string& id) const { return format(storePageAddress, id); }

}  // namespace velora::app
