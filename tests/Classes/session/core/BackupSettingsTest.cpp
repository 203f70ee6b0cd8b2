/*
 * Checks two independent parts of the backup settings: the arithmetic that turns a date into
 * seconds of the year, and the reading of the switches from the user defaults, which the fixture
 * keeps in a temporary folder.
 */
#include "Classes/session/core/BackupSettings.h"

#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;

namespace {

class BackupSettingsTest : public ::testing::Test {
protected:
    velora::testsupport::TempDirectory data;

    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        UserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override {
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }
};

TEST_F(BackupSettingsTest, SecondOfYearCountsDaysFromJanuaryFirstAsOne) {
    struct Case {
        int year, month, day, hour, minute, second;
        std::int64_t expected;
    };
    // For 10 June 2013, the full months give 31 + 28 + 31 + 30 + 31 = 151 days. With the 10 days
    // of June that makes 161 * 86400 + 43200 = 13953600. Times out of range are not clamped:
    // 25:61:61 counts as 90000 + 3660 + 61 = 93721.
    const Case cases[] = {
        {2013, 1, 1, 0, 0, 0, 86400},
        {2013, 6, 10, 12, 0, 0, (151 + 10) * 86400LL + 12 * 3600},
        {2012, 3, 1, 0, 0, 1, (60 + 1) * 86400LL + 1},   // leap year: February has 29 days
        {1900, 3, 1, 0, 0, 0, (59 + 1) * 86400LL},       // divisible by 100: no leap day
        {2000, 3, 1, 0, 0, 0, (60 + 1) * 86400LL},       // divisible by 400: leap day
        {2013, 13, 45, 25, 61, 61, 25 * 3600LL + 61 * 60 + 61},  // no such month: day 0
        {2013, 0, 5, 1, 0, 0, 3600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupSettings::secondOfYear(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(BackupSettingsTest, SwitchesReadAsIntegerOneOrAsYes) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_FALSE(BackupSettings::isOn());
    EXPECT_FALSE(BackupSettings::isOnAsBoolean());
    // The value 2 tells the two readings apart: the integer reading wants exactly 1, the boolean
    // one accepts 2 as well.
    defaults.setInteger(2, BackupSettings::kAutomaticSynchronizationKey);
    EXPECT_FALSE(BackupSettings::isOn());
    EXPECT_TRUE(BackupSettings::isOnAsBoolean());
    // This write is the only change since isOn() last gave false, so a 1 under this key is enough
    // to turn it on.
    defaults.setInteger(1, BackupSettings::kNewImageBackupKey);
    EXPECT_TRUE(BackupSettings::isOn());
    EXPECT_TRUE(BackupSettings::isNewImagesOnly());
}

}  // namespace
