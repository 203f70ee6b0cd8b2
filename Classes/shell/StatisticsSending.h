#pragma once

#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Sends the usage statistics handed over by "SendStatisticalData" and
// "SendChannelStatisticalData" as request 7001. Only an accepted batch of
// the stored kind is cleared from the store; a refused one stays for the
// next batch, and a channel batch was never stored. One flag tells the kinds
// apart, so a reply is judged by the kind sent last. Main thread.
class StatisticsSending {
public:
    StatisticsSending();
    ~StatisticsSending();
    StatisticsSending(const StatisticsSending&) = delete;
    StatisticsSending& operator=(const StatisticsSending&) = delete;

    // Observing both notifications from now on.
    void start();

    void mobileStatisticalDataSending(const Notification& note);
    void mobileChannelStatisticalDataSending(const Notification& note);
    void handleResponse(const DictRef& reply, int type, int status);

    bool isChannelStatistics() const { return isChannelStatistics_; }

private:
    ReplyRegistration replies_;
    bool isChannelStatistics_ = false;

    void send(const DictRef& records, bool channel);
};

}  // namespace velora::app
