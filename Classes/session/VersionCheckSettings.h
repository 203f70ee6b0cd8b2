#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The store's addresses: where the update check asks for the published
// version and which store page it offers (the apps page's too), for the
// chosen server set. The non-release set is the loopback service's lookup
// and store pages (VELORA_CLOUD_URL, as Config reads it); the release set a
// placeholder host that never resolves. "%@" in both addresses stands for a
// store id. The shared settings start with the non-release set; a
// deployment or a test may replace any value before the check runs. Main
// thread.
class VersionCheckSettings {
public:
    static constexpr const char* kStoreId = "000000000";
    static constexpr const char* kLookupPath = "/lookup?id=%@";
    static constexpr const char* kStorePagePath = "/app/id%@";
    static constexpr const char* kReleaseStoreAddress = "https://release-store.invalid";

    static VersionCheckSettings& shared();

    VersionCheckSettings();
    void useServerSet(bool release);
    // The store page of the application with this store id.
    std::string storePage(const std::string& id) const;

    std::string storeId = kStoreId;
    std::string lookupAddress;
    std::string storePageAddress;
};

}  // namespace velora::app
