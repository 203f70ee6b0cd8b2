/*
 * Gathers usage records in two stages: a begin call puts a record on a list in memory, and an end
 * call completes it and moves it into an archive in the documents folder. Matching goes by event
 * id alone, so one end call closes every pending record with that id. An archive that has grown
 * past kHandOffAbove records is handed on in a notification, from an end call or from
 * startWithAppkey. Channel events skip both stages. A record whose end call never comes does not
 * reach the archive.
 */
#include "Classes/session/statistics/NDRecordStatistics.h"

#include <vector>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "transport/Reachability.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kKey = "RequestIOprLogKey";
constexpr const char* kEndTime = "RequestIOprLogEndTime";
constexpr const char* kOwner = "RequestIOprLogOwner";
constexpr const char* kCaid = "RequestIOprLogCaid";
constexpr const char* kCoid = "RequestIOprLogCoid";
constexpr const char* kResult = "RequestIOprLogResult";
constexpr const char* kBodySize = "RequestIOprLogBodySize";
constexpr const char* kWiFi = "WiFi";
constexpr int kUploadOperation = 0;

// The pending records, in the order they were begun.
std::vector<DictRef>& pending() {
    static auto* records = new std::vector<DictRef>;
    return *records;
}

// Turned on only by mode 0 of startWithAppkey; while true, endRecords tries a hand-off after its
// work.
bool submitOnEnd = false;

std::string textOrEmpty(const Value& value) { return value.isNil() ? std::string() : value.stringValue(); }

}  // namespace

// Every key is present from the start, with empty text where nothing is known yet. The result
// starts as 1 and becomes 0 on a successful end, so a record ended without success keeps 1.
DictRef NDRecordStatistics::newRecord(const std::string& eventId) {
    const std::string none;
    const Device& device = Device::current();
    const bool firstLaunch = UserDefaults::standardUserDefaults().boolForKey("firstLaunch");
    const auto version = Bundle::mainBundle().objectForInfoDictionaryKey(Bundle::kVersionKey);
    return Dict::make({
        {kKey, eventId},
        {"RequestIOprLogStartTime", getTime()},
        {kEndTime, none},
        {kOwner, none},
        {"RequestIOprLogUid", none},
        {"RequestIOprLogOperated", none},
        {kCaid, none},
        {kCoid, none},
        {"RequestIOprLogFid", none},
        {"RequestIOprLogShare", none},
        {"RequestIOprLogReqChunnel", "10000020"},
        {"RequestIOprLogOther", none},
        {"RequestIOprLogContentType", "0"},
        {kResult, "1"},
        {"RequestIOprLogAppType", none},
        {"RequestIOprLogClinetIP", none},
        {"RequestIOprLogUserAgent", none},
        {"RequestIOprLogILoginType", none},
        {kBodySize, none},
        {"RequestIOprLogOprCount", none},
        {"RequestIOprLogDevType", device.model().value_or("")},
        {"RequestIOprLogOs", "ios " + device.systemVersion()},
        {"RequestIOprLogDeltaSpace", none},
        {"RequestIOprLogTagList", none},
        {"RequestIOprLogLoginfirsttime", firstLaunch ? "0" : "1"},
        {"RequestIOprLogDevModel", none},
        {"RequestIOprLogClientVer", "V" + version.value_or("(null)") + "-002"},
        {"RequestIOprLogNetType", none},
    });
}

void NDRecordStatistics::eventStatisticsBegan(const std::string& eventId) { pending().push_back(newRecord(eventId)); }

// An upload is recorded with its parent catalog and total size, any other operation with its
// content id and content size. The size stays as given until fileStatisticsEnd converts it.
// Without info no record is begun.
void NDRecordStatistics::fileStatisticsBegan(const std::string& eventId, const DictRef& info, int operationTypes) {
    if (!info) return;
    DictRef record = newRecord(eventId);
    record->set(kOwner, textOrEmpty(info->get("ownerMSISDN")));
    if (operationTypes == kUploadOperation) {
        record->set(kCaid, textOrEmpty(info->get("parentCatalogID")));
        record->set(kBodySize, textOrEmpty(info->get("totalSize")));
    } else {
        record->set(kCoid, textOrEmpty(info->get("contentID")));
        record->set(kBodySize, textOrEmpty(info->get("contentSize")));
    }
    pending().push_back(record);
}

// Completes the pending records of the event, all with one end time, and moves them to the archive
// in the order they were begun. ownStep runs after the shared fields are set and before the save,
// so what it changes is stored too. With nothing pending it returns before the file is read, and
// no hand-off is tried either.
template <class Step>
void NDRecordStatistics::endRecords(const std::string& eventId, bool success, Step ownStep) {
    auto& records = pending();
    if (records.empty()) return;
    ArrayRef stored = readNDRecordStatistics();
    const std::string now = getTime();
    const std::size_t storedBefore = stored->size();
    for (auto it = records.begin(); it != records.end();) {
        const DictRef record = *it;
        if (record->get(kKey).stringValue() != eventId) {
            ++it;
            continue;
        }
        record->set(kEndTime, now);
        if (success) record->set(kResult, "0");
        ownStep(*record);
        stored->push(record);
        // erase gives the element that follows, so the loop must not advance here as well.
        it = records.erase(it);
    }
    // One write for all of them: a file rewritten per record costs the
    // square of the records a batch of transfers ends together.
    if (stored->size() != storedBefore) saveNDRecordStatistics(stored);
    if (submitOnEnd) submitStatistical();
}

void NDRecordStatistics::eventStatisticsEnd(const std::string& eventId, const std::optional<std::string>& user,
                                            bool success) {
    endRecords(eventId, success, [&user](Dict& record) {
        // A file record may have taken its owner at the start and then keeps it; user fills only
        // an empty owner.
        if (record.get(kOwner).stringValue().empty()) record.set(kOwner, user.value_or(""));
    });
}

void NDRecordStatistics::fileStatisticsEnd(const std::string& eventId, bool success) {
    endRecords(eventId, success, [success](Dict& record) {
        const std::int64_t size = record.get(kBodySize).longLongValue();
        // Whole units of 1024 with the remainder dropped: 5000 is stored as 4, and 1000 as 0. A
        // failed transfer is stored as 0 whatever its size was.
        record.set(kBodySize, success && size != 0 ? format("%0.1d", size / 1024) : std::string("0"));
    });
}

void NDRecordStatistics::startWithAppkey() {
    if (networkState() == kWiFi) submitStatistical();
    submitOnEnd = false;
}

void NDRecordStatistics::startWithAppkey(int mode) {
    const std::string state = networkState();
    switch (mode) {
        // Returns here because the assignment after the switch would turn the flag off again.
        case 0: submitOnEnd = true; return;
        case 1:
            if (state != "NotReachable") submitStatistical();
            break;
        case 2:
            if (state == "ReachableViaWiFi") submitStatistical();
            break;
        default: return;
    }
    submitOnEnd = false;
}

// Posts one new record at once, past the pending list and the archive, so its end time stays empty
// and its result stays 1. Without a user the owner is the client configuration's mobile number, or
// empty.
void NDRecordStatistics::eventChannelStatistics(const std::string& eventId, const std::optional<std::string>& user) {
    DictRef record = newRecord(eventId);
    record->set(kOwner, user ? *user : Config::getInstance().strMobileNumber().value_or(""));
    NotificationCenter::defaultCenter().post(kSendChannelNotification, nullptr,
                                             Dict::make({{kItemArrayKey, Array::make({record})}}));
}

void NDRecordStatistics::clearNDRecordStatistic() { FileManager::defaultManager().removeItem(dataFilePath(kFileName)); }

// Posting removes nothing: the archive keeps its records until clearNDRecordStatistic deletes the
// file, so a later hand-off carries them again. An archive of exactly kHandOffAbove records is not
// posted yet.
void NDRecordStatistics::submitStatistical() {
    ArrayRef stored = readNDRecordStatistics();
    if (stored->size() <= kHandOffAbove) return;
    NotificationCenter::defaultCenter().post(kSendNotification, nullptr, Dict::make({{kItemArrayKey, stored}}));
}

std::string NDRecordStatistics::networkState() {
    const auto status = Reachability::reachabilityForInternetConnection()->currentReachabilityStatus();
    return status == ReachabilityStatusWiFi ? kWiFi : "Other";
}

std::string NDRecordStatistics::getTime() {
    // Opening a formatter costs more than a record; each thread keeps its own.
    thread_local const DateFormatter formatter("yyyyMMddHHmmss");
    return formatter.stringFromNow();
}

std::string NDRecordStatistics::dataFilePath(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }

ArrayRef NDRecordStatistics::readNDRecordStatistics() {
    const std::string path = dataFilePath(kFileName);
    if (!FileManager::defaultManager().fileExists(path)) return Array::make();
    const Value stored = KeyedUnarchiver::unarchiveObjectWithFile(path, kRootKey);
    if (ArrayRef list = stored.array()) return list;
    // With the unreadable file set aside, the caller goes on from an empty list instead of
    // failing.
    DamagedFile::setAside(path);
    return Array::make();
}

void NDRecordStatistics::saveNDRecordStatistics(const ArrayRef& list) {
    KeyedArchiver::archiveRootObject(list, dataFilePath(kFileName), kRootKey);
}

std::size_t NDRecordStatistics::pendingCount() { return pending().size(); }

// Drops the records begun but not yet ended and leaves the archive alone; a later end call stores
// nothing for them.
void NDRecordStatistics::discardPending() { pending().clear(); }

}  // namespace velora::app
