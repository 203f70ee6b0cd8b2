#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// Where the update check asks for the published version and which store
// page it offers: the application's own values, kept in one place rather
// than in the check's logic. "%@" in both addresses stands for the store id.
// A deployment or a test replaces them before the check runs. Main thread.
class VersionCheckSettings {
public:
    static constexpr const char* kStoreId = "000000000";
    static constexpr const char* kLookupAddress = "http://itunes.apple.com/lookup?id=%@";
    static constexpr const char* kStorePageAddress = "itms-apps://itunes.apple.com/app/id%@";

    static VersionCheckSettings& shared();

    std::string storeId = kStoreId;
    std::string lookupAddress = kLookupAddress;
    std::string storePageAddress = kStorePageAddress;
};

}  // namespace velora::app
