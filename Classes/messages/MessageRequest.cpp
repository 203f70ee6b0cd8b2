/*
 * Runs the list, detail and delete requests and reports the outcome to the delegate. A list reply
 * fills a queue of message ids; a timer then asks for the front id, and its reply removes that id
 * and sets the timer again until the queue is empty. Three ids thus mean one list request, three
 * detail requests and one report.
 */
#include "Classes/messages/MessageRequest.h"

#include "CloudClient/int/business/IMessage.h"
#include "CloudClient/int/framework/IClient.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

Value signedInUserValue() {
    const auto user = AppContextManagement::shareAppContextManagement().userID();
    return user ? Value(*user) : Value();
}

}  // namespace

MessageRequest::MessageRequest()
    : registration_([this](const DictRef& dict, int type, int status) { handleResponse(dict, type, status); }) {}

// The timer's callback holds a bare this, so it must not fire once the object is gone.
MessageRequest::~MessageRequest() { cancelScheduledDetail(); }

void MessageRequest::cancelScheduledDetail() {
    if (scheduledDetail_) scheduledDetail_->invalidate();
    scheduledDetail_.reset();
}

void MessageRequest::SMSMMSRecords(unsigned first, unsigned last) {
    type_ = kSmsMmsRun;
    requestMessage(first, last);
}

void MessageRequest::tolvanRecords(unsigned first, unsigned last) {
    type_ = kInstantRun;
    requestMessage(first, last);
}

// Reads type_ to choose the list type, so the caller sets type_ first.
void MessageRequest::requestMessage(unsigned first, unsigned last) {
    post(Dict::make({{"account", signedInUserValue()},
                     {"ctlg", ""},
                     {"numFlg", 1},
                     {"mType", type_ == kInstantRun ? kInstantListType : kSmsMmsListType},
                     {"srt", 0},
                     {"lType", "0"},
                     {"dFlg", 0},
                     {"srtDr", 0},
                     {"rdFlg", 0},
                     {"bNum", first},
                     {"eNum", last}}),
         IMessage::CloudRequestGetUniMsg);
}

void MessageRequest::requestMsgDetail() {
    cancelScheduledDetail();
    // An empty queue has no front to read. The id stays queued until its reply arrives, when
    // detailReceived removes it.
    if (msgIDArray_.empty()) return;
    post(Dict::make({{"account", signedInUserValue()}, {"msgID", msgIDArray_.front()}}), IMessage::CloudRequestGetUniMsgByID);
}

void MessageRequest::delMessage(const std::vector<std::string>& msgIDs) {
    type_ = kDeleteRun;
    auto ids = Array::make();
    for (const auto& id : msgIDs) ids->push(id);
    post(Dict::make({{"ownerMSISDN", signedInUserValue()}, {"msgIDs", ids}}), IMessage::CloudRequestDelCatalogMsg);
}

void MessageRequest::post(const DictRef& dict, int type) {
    // Registered before posting, so that a reply cannot come while nobody is listening.
    registration_.registerFor(type);
    IClient::sharedInstance().postRequest(dict, type);
}

void MessageRequest::handleResponse(const DictRef& dict, int type, int status) {
    // Unregistering comes first because handling the reply may post the same type again, from the
    // delegate for instance; done afterwards, it would drop that new registration.
    registration_.unregister(type);
    // This type is the service's request number; type_ is the kind of run the delegate is told.
    switch (type) {
    case IMessage::CloudRequestGetUniMsg:
        listReceived(dict, status);
        break;
    case IMessage::CloudRequestGetUniMsgByID:
        detailReceived(dict, status);
        break;
    case IMessage::CloudRequestDelCatalogMsg:
        tell(std::nullopt, 0, status);
        break;
    default:
        break;
    }
}

void MessageRequest::listReceived(const DictRef& dict, int status) {
    // Ids left over from an earlier list must not be fetched as part of this page.
    msgIDArray_.clear();
    const Value list = dict ? dict->get("msgLst") : Value();
    const ArrayRef entries = list.array();
    if (!entries || entries->empty()) {
        tell(std::nullopt, 0, status);
        return;
    }
    for (const auto& entry : *entries) msgIDArray_.push_back(entry["msgID"]);
    // Kept in a member because the total is reported only after the last detail.
    totalCount_ = dict->get("count").intValue();
    scheduleDetail();
}

void MessageRequest::detailReceived(const DictRef& dict, int status) {
    if (!msgIDArray_.empty()) msgIDArray_.pop_front();
    if (!msgArray_) msgArray_.emplace();
    msgArray_->push_back(UniMessage::initWithResponse(dict));
    if (!msgIDArray_.empty()) {
        scheduleDetail();
        return;
    }
    std::optional<std::vector<UniMessageRef>> page = std::move(msgArray_);
    // A moved-from optional still counts as holding a value, so the reset is what lets the next
    // page start afresh. It precedes the report because the delegate may begin a new request from
    // inside it.
    msgArray_.reset();
    tell(std::move(page), totalCount_, status);
}

void MessageRequest::scheduleDetail() {
    scheduledDetail_ = RunLoop::main().performAfter(seconds(kDetailDelaySeconds), [this] { requestMsgDetail(); });
}

void MessageRequest::tell(std::optional<std::vector<UniMessageRef>> messages, int totalCount, int status) {
    // The locked pointer keeps the delegate alive for the whole call; if it has already gone, the
    // result is dropped.
    const auto delegate = delegate_.lock();
    const int type = type_;
    if (delegate) delegate->messageResponse(messages, totalCount, type, status);
}

}  // namespace velora::app
