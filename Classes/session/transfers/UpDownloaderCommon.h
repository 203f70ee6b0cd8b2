#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What screens and both transfer queues ask before network work: whether the
// internet can be reached (with or without telling the user), whether the
// automatic photo backup may run on this connection, and how a byte count
// reads. Class operations only.
//
// Threads: the network questions and allowUploadBackup may be asked from any
// thread; their alerts are always shown on the main thread, and an answer
// never waits for its alert. The rest belongs to the main thread.
class UpDownloaderCommon {
public:
    static constexpr int kWifiOnlyAlertTag = 88;
    static constexpr const char* kDidNotHaveWifiNotification = "DidNotHaveWifi";
    static constexpr const char* kWifiBackupKey = "WIFIBACKUP";
    // Posted whenever the network's reachability changes.
    static const char* const kReachabilityChangedNotification;

    UpDownloaderCommon() = delete;

    // Whether the internet can be reached; when not, an alert says so.
    static bool isHaveNetWork();
    // The same, writing the status to the console instead.
    static bool hasNetWork();
    static bool networkAvailable();
    // The Wi-Fi-only rule of the automatic backup: NO, with alert 88, on a
    // cellular connection while "WIFIBACKUP" is on; YES otherwise.
    static bool allowUploadBackup();
    // The answer to alert 88: its first button ("立马设置") posts
    // "DidNotHaveWifi" for the master list to open the settings.
    static void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex);
    // The count with one decimal and its unit: "1023.0B", "1.0KB",
    // "5120.0MB" (megabytes up to 2^40), "GB" up to 2^80, "0.0" above.
    static std::string sizePresent(std::int64_t bytes);
    // Whether cloud files may be deleted: NO, with an alert, when any of the
    // content ids has a task in the download queue, whatever its state.
    static bool checkDeleteFile(const std::vector<std::string>& contentIDs);

private:
    static int currentStatus();
};

}  // namespace velora::app
