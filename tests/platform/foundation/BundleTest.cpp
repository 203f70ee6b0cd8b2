/*
 * Checks the info values of the main bundle: their defaults, their replacement and their return.
 */
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

using namespace velora::platform;

TEST(BundleTest, ApplicationIsVeloraAtTheProjectVersionUntilChanged) {
    // A reference to one shared object, so changes made here would be visible to later tests.
    Bundle& bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"), "Velora");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName"), "Velora");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), "1.0");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "1.0");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), std::nullopt);

    bundle.setObjectForInfoDictionaryKey(Bundle::kVersionKey, "100");
    // Setting nullopt hides the default value instead of falling back to it.
    bundle.setObjectForInfoDictionaryKey(Bundle::kDisplayNameKey, std::nullopt);
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(Bundle::kVersionKey), "100");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(Bundle::kDisplayNameKey), std::nullopt);

    // Brings back both the replaced and the removed value, and leaves the shared bundle as it was
    // found.
    bundle.restoreDefaults();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(Bundle::kVersionKey), "1.0");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(Bundle::kDisplayNameKey), "Velora");
}
