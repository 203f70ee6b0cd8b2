#pragma once

#include <cstdint>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The automatic photo backup's switches in the user defaults, written by the
// settings screen, and the notifications that tell screens about the backup.
// The backup is on when either switch is on; its run, check timer and restart
// take a switch as on when it holds the integer 1, the pausing and resuming
// of its uploads and the transfer screen when it reads as YES. Any thread.
class BackupSettings {
public:
    static constexpr const char* kAutomaticSynchronizationKey = "AUTOMATICSYNCHRONIZATION";
    static constexpr const char* kNewImageBackupKey = "NEWIMAGEBACKUP";
    // The second of the year at which "NEWIMAGEBACKUP" was turned on.
    static constexpr const char* kCurrentTimeKey = "CURRENTTIME";
    // Backup on and an upload queue without tasks; no object.
    static constexpr const char* kUploadBackupTaskCountNotification = "UploadBackupTaskCountNotification";
    // A run ended, after "AutomaticBackupTaskFinishedNotification"; no object.
    static constexpr const char* kBackupFinishReloadUINotification = "notification_BackupFinishReloadUI";

    BackupSettings() = delete;

    static bool isOn();
    static bool isOnAsBoolean();
    static bool isNewImagesOnly();
    static std::int64_t currentTime();

    // d x 86,400 + h x 3,600 + m x 60 + s, d the day of the year counting
    // January 1 as 1 (0 for a month outside 1 to 12); the year only decides
    // February's length, so times of different years compare by day and time.
    static std::int64_t secondOfYear(int year, int month, int day, int hour, int minute, int second);
    // The second of the year of the current local time.
    static std::int64_t secondOfYearNow();
};

}  // namespace velora::app
