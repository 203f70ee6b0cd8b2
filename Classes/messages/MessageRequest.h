#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/messages/MessageRequestDelegate.h"
#include "Classes/messages/UniMessage.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "platform/foundation/Timer.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The pager of the message-record screens. A list run posts the list
// request (4003) for a range of record numbers, then the detail request
// (4002) of each listed id, one at a time, each 0.3 s on the main run loop's
// clock after the previous reply was handled (attachments stored and any MMS
// body fetched), and tells the delegate once with the whole page. A delete
// (4001) posts all ids at once and tells the delegate with its status.
//
// Main thread; one run at a time. The delegate is not owned. The pager is
// registered for a reply type only from the post to the reply; destroying
// it withdraws its registrations and its scheduled detail request, and the
// delegate may destroy it from inside its call.
class MessageRequest {
public:
    static constexpr int kSmsMmsRun = 0;
    static constexpr int kInstantRun = 1;
    static constexpr int kDeleteRun = 2;
    static constexpr int kSmsMmsListType = 5;
    static constexpr int kInstantListType = 2;
    static constexpr double kDetailDelaySeconds = 0.3;

    MessageRequest();
    ~MessageRequest();
    MessageRequest(const MessageRequest&) = delete;
    MessageRequest& operator=(const MessageRequest&) = delete;

    std::shared_ptr<MessageRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MessageRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    // Record numbers from 1, first to last.
    void SMSMMSRecords(unsigned first, unsigned last);
    void tolvanRecords(unsigned first, unsigned last);
    void requestMessage(unsigned first, unsigned last);
    // Posts the detail request of the first id still waiting, if any.
    void requestMsgDetail();
    void delMessage(const std::vector<std::string>& msgIDs);

    void handleResponse(const DictRef& dict, int type, int status);

private:
    std::weak_ptr<MessageRequestDelegate> delegate_;
    std::deque<Value> msgIDArray_;
    std::optional<std::vector<UniMessageRef>> msgArray_;
    int type_ = kSmsMmsRun;
    int totalCount_ = 0;
    ReplyRegistration registration_;
    TimerRef scheduledDetail_;

    void post(const DictRef& dict, int type);
    void listReceived(const DictRef& dict, int status);
    void detailReceived(const DictRef& dict, int status);
    void scheduleDetail();
    void cancelScheduledDetail();
    // Ends the run; nothing of the pager is touched after the call.
    void tell(std::optional<std::vector<UniMessageRef>> messages, int totalCount, int status);
};

}  // namespace velora::app
