/*
 * Holds the base address that the shared instance offers to all threads, switching it between the
 * release host and the loopback service.
 */
#include "Classes/contacts/sync/ContactSyncSettings.h"

#include <cstdlib>

#include "CloudClient/int/framework/Config.h"
#include "Classes/Namespace.h"

namespace velora::app {

ContactSyncSettings& ContactSyncSettings::shared() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static ContactSyncSettings* instance = new ContactSyncSettings;
    return *instance;
}

ContactSyncSettings::ContactSyncSettings() { useServerSet(false); }

void ContactSyncSettings::useServerSet(bool release) {
    if (release) {
        setBaseAddress(kReleaseBaseAddress);
        return;
    }
    const char* loopback = std::getenv(Config::kCloudUrlVariable);
    // A variable that is set but empty counts as unset.
    setBaseAddress(loopback && *loopback ? loopback : Config::kDefaultCloudUrl);
}

void ContactSyncSettings::setBaseAddress(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    std::lock_guard lock(mutex_);
    baseAddress_ = std::move(address);
}

std::string ContactSyncSettings::baseAddress() const {
    std::lock_guard lock(mutex_);
    return baseAddress_;
}

}  // namespace velora::app
