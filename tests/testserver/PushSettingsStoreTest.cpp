/*
 * Checks that push settings are kept per device token, that a later request replaces the earlier
 * switch value, and that an empty token is refused.
 */
#include <gtest/gtest.h>

#include "testserver/PushSettingsStore.h"

using namespace velora::testserver;

TEST(PushSettingsStoreTest, KeepsTheLatestParametersPerDeviceToken) {
    PushSettingsStore store;
    // The parse result is used without a check, so the bodies here must be well-formed XML.
    auto set = [&store](const std::string& body) { return store.setNotificationParam(*XmlRequest::parse(body)); };

    EXPECT_EQ(set("<setNotificationParam><userID/><deviceToken>d1</deviceToken><notifySwitch>1</notifySwitch>"
                  "<pushURI/></setNotificationParam>"),
              "<result resultCode=\"0\"></result>");
    set("<setNotificationParam><deviceToken>d1</deviceToken><notifySwitch>0</notifySwitch></setNotificationParam>");

    auto kept = store.settings("d1");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->at("notifySwitch"), "0");
    // A token that has sent nothing has no settings, rather than an empty set.
    EXPECT_FALSE(store.settings("d2"));
    EXPECT_NE(set("<setNotificationParam><deviceToken></deviceToken></setNotificationParam>").find("9601"),
              std::string::npos);
}
