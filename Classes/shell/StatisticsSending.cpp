/*
 * Turns two kinds of notification into one request type and lets the reply decide whether the
 * stored statistics are wiped. After start(), a notification's userInfo goes through send(), which
 * notes the kind in isChannelStatistics_, and handleResponse() reads that flag when the answer
 * arrives.
 */
#include "Classes/shell/StatisticsSending.h"

#include "CloudClient/int/business/IOprLog.h"
#include "CloudClient/int/framework/IClient.h"
#include "Classes/session/statistics/NDRecordStatistics.h"

namespace velora::app {

StatisticsSending::StatisticsSending()
    : replies_([this](const DictRef& reply, int type, int status) { handleResponse(reply, type, status); }) {}

// The observers capture a bare this, so they must be gone before the object is.
StatisticsSending::~StatisticsSending() { NotificationCenter::defaultCenter().removeObserver(this); }

void StatisticsSending::start() {
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, NDRecordStatistics::kSendNotification, nullptr,
                       [this](const Notification& note) { mobileStatisticalDataSending(note); });
    center.addObserver(this, NDRecordStatistics::kSendChannelNotification, nullptr,
                       [this](const Notification& note) { mobileChannelStatisticalDataSending(note); });
}

void StatisticsSending::mobileStatisticalDataSending(const Notification& note) {
    if (note.name == NDRecordStatistics::kSendNotification) send(note.userInfo, false);
}

void StatisticsSending::mobileChannelStatisticalDataSending(const Notification& note) {
    if (note.name == NDRecordStatistics::kSendChannelNotification) send(note.userInfo, true);
}

void StatisticsSending::send(const DictRef& records, bool channel) {
    isChannelStatistics_ = channel;
    IClient& client = IClient::sharedInstance();
    client.InitConfig();
    // Registered before posting, so that no reply can come ahead of its handler. Missing records
    // are sent as an empty dictionary.
    replies_.registerFor(IOprLog::CloudRequestRecordOprLogEx);
    client.postRequest(records ? records : Dict::make(), IOprLog::CloudRequestRecordOprLogEx);
}

void StatisticsSending::handleResponse(const DictRef& reply, int type, int status) {
    // Clearing needs both status 0 and the result code "0"; any other outcome leaves the store
    // untouched.
    if (type != IOprLog::CloudRequestRecordOprLogEx || isChannelStatistics_ || status != 0 || !reply) return;
    if (reply->get(IOprLog::kResultCodeKey).stringValue() == "0") NDRecordStatistics::clearNDRecordStatistic();
}

}  // namespace velora::app
