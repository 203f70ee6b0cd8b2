// The store's addresses follow the server set: the loopback service's
// lookup and store pages, or a host that never resolves.

#include "Classes/session/VersionCheckSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "CloudClient/int/framework/Config.h"

using namespace velora::app;

namespace {

TEST(VersionCheckSettingsTest, TheStoreOfEachServerSet) {
    struct Case {
        const char* cloudUrl;
        bool release;
        const char* lookup;
        const char* page;
    };
    const Case cases[] = {
        {nullptr, false, "http://127.0.0.1:18080/lookup?id=%@", "http://127.0.0.1:18080/app/id7"},
        {"http://127.0.0.1:4321/", false, "http://127.0.0.1:4321/lookup?id=%@", "http://127.0.0.1:4321/app/id7"},
        {"http://127.0.0.1:4321", true, "https://release-store.invalid/lookup?id=%@",
         "https://release-store.invalid/app/id7"},
    };
    for (const Case& c : cases) {
        if (c.cloudUrl) setenv(velora::cloud::Config::kCloudUrlVariable, c.cloudUrl, 1);
        VersionCheckSettings settings;  // the non-release set
        if (c.release) settings.useServerSet(true);
        unsetenv(velora::cloud::Config::kCloudUrlVariable);
        EXPECT_EQ(settings.lookupAddress, c.lookup) << c.cloudUrl;
        EXPECT_EQ(settings.storePage("7"), c.page) << c.cloudUrl;
    }
}

}  // namespace
