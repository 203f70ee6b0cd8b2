#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Usage statistics: events and file transfers are begun as records of 28
// text fields in a pending list (memory only), ended into the stored list
// (Documents/"SystemOperationLog.out", a keyed archive under
// "statisticalStorage", rewritten atomically at each end), and handed over
// by the notification "SendStatisticalData" once more than 500 are stored and
// the device is on Wi-Fi. A stored file that cannot be read counts as an
// empty list and is kept aside (DamagedFile). Class operations only; main
// thread only.
class NDRecordStatistics {
public:
    static constexpr const char* kFileName = "SystemOperationLog.out";
    static constexpr const char* kRootKey = "statisticalStorage";
    static constexpr const char* kSendNotification = "SendStatisticalData";
    static constexpr const char* kSendChannelNotification = "SendChannelStatisticalData";
    static constexpr const char* kItemArrayKey = "RequestIOprItemArray";
    static constexpr std::size_t kHandOffAbove = 500;

    NDRecordStatistics() = delete;

    static void eventStatisticsBegan(const std::string& eventId);
    static void eventStatisticsEnd(const std::string& eventId, const std::optional<std::string>& user, bool success);
    // Nothing without an info map.
    static void fileStatisticsBegan(const std::string& eventId, const DictRef& fileInfoDict, int operationTypes);
    static void fileStatisticsEnd(const std::string& eventId, bool success);

    static void startWithAppkey();
    static void startWithAppkey(int mode);
    static void eventChannelStatistics(const std::string& eventId, const std::optional<std::string>& user);
    static void clearNDRecordStatistic();
    static void submitStatistical();

    // "WiFi" or "Other".
    static std::string networkState();
    // Local time as "yyyyMMddHHmmss".
    static std::string getTime();
    static std::string dataFilePath(const std::string& name);
    static ArrayRef readNDRecordStatistics();
    static void saveNDRecordStatistics(const ArrayRef& list);

    // The records begun and not yet ended.
    static std::size_t pendingCount();
    // Forgets them, as a new process starts without any: for tests, which
    // share one process.
    static void discardPending();

private:
    static DictRef newRecord(const std::string& eventId);
    template <class Step>
    static void endRecords(const std::string& eventId, bool success, Step ownStep);
};

}  // namespace velora::app
