/*
 * Reads the backup switches from the user defaults and turns local times into seconds of the year.
 * Nothing is cached, so a changed switch shows at the next call. secondOfYearNow formats the clock
 * as text, splits it at the dashes and hands the six numbers to secondOfYear.
 */
#include "Classes/session/core/BackupSettings.h"

#include <array>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// February stands at 28; secondOfYear adds the leap day itself.
constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Strict comparison: a stored 2 does not count as on here.
bool isOne(const char* key) { return UserDefaults::standardUserDefaults().integerForKey(key) == 1; }

bool readsYes(const char* key) { return UserDefaults::standardUserDefaults().boolForKey(key); }

}  // namespace

bool BackupSettings::isOn() { return isOne(kAutomaticSynchronizationKey) || isOne(kNewImageBackupKey); }

bool BackupSettings::isOnAsBoolean() { return readsYes(kAutomaticSynchronizationKey) || readsYes(kNewImageBackupKey); }

bool BackupSettings::isNewImagesOnly() { return isOne(kNewImageBackupKey); }

std::int64_t BackupSettings::currentTime() { return UserDefaults::standardUserDefaults().integerForKey(kCurrentTimeKey); }

std::int64_t BackupSettings::secondOfYear(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t dayOfYear = 0;
    if (month >= 1 && month <= 12) {
        for (int earlier = 1; earlier < month; ++earlier) dayOfYear += kMonthDays[earlier - 1];
        // The leap day counts only from March on: March 1 is day 31 + 28 + 1 + 1 = 61 in a leap
        // year and day 60 otherwise.
        if (month > 2 && isLeapYear(year)) ++dayOfYear;
        dayOfYear += day;
    }
    return dayOfYear * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

std::int64_t BackupSettings::secondOfYearNow() {
    const std::string now = DateFormatter("yyyy-MM-dd-HH-mm-ss").stringFromNow();
    int parts[6] = {};
    std::size_t start = 0;
    for (int& part : parts) {
        // The seconds have no dash after them: end is then npos, the length stays huge and substr
        // takes the rest. Setting start to the size afterwards keeps a further substr in range.
        const std::size_t end = now.find('-', start);
        part = static_cast<int>(Value(now.substr(start, end - start)).intValue());
        start = end == std::string::npos ? now.size() : end + 1;
    }
    return secondOfYear(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

}  // namespace velora::app
