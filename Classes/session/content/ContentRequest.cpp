/*
 * Sends content-list and share-link requests through IClient and passes results to a
 * ContentDelegate. The request methods go through post, which registers the type before sending,
 * and replies come back through registration_ to handleResponse. There a list becomes ContentModel
 * objects, a share-link reply gives its id array, and a busy or time-out status raises an alert.
 * getOutLine checks and completes its dictionary before posting.
 */
#include "Classes/session/content/ContentRequest.h"

#include "Classes/session/core/AdapterAlert.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/TokenTimeoutAlert.h"
#include "Classes/session/core/SessionAlert.h"
#include "Classes/session/content/ContentModel.h"
#include "CloudClient/int/business/Content.h"
#include "CloudClient/int/framework/IClient.h"
#include "Classes/Namespace.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

constexpr const char* kShareMsisdnKey = "MSISDN";
constexpr const char* kSharePubTypeKey = "RequestPubType";
constexpr const char* kShareViewersKey = "RequestViewerArray";
// Read from the caller's dictionary, written to the request and read again from the share-link
// reply.
constexpr const char* kShareContentIdsKey = "RequestContentIdArray";
constexpr const char* kShareDescriptionKey = "RequestContentDesc";
constexpr const char* kNoIdsTitle = "请求失败";
constexpr const char* kNoIdsMessage = "请求文件ID不能为空";
constexpr const char* kNoIdsButton = "确定";

}  // namespace

ContentRequest::ContentRequest()
    : registration_([this](const DictRef& dict, int type, int status) { handleResponse(dict, type, status); }) {}

void ContentRequest::post(const DictRef& dict, int type) {
    registration_.registerFor(type);
    IClient::sharedInstance().postRequest(dict, type);
}

void ContentRequest::getFilesContentByType(const DictRef& dict) { post(dict, Content::CloudRequestGetContentInfosByType); }

void ContentRequest::getCloudImage(const DictRef& dict) { post(dict, Content::CloudRequestGetAllContentInfosBySuffix); }

void ContentRequest::getMutiCtnByType(const DictRef& dict) { post(dict, Content::CloudRequestGetMutiCtnThbnlURLs); }

void ContentRequest::getOutLine(const DictRef& dict) {
    // A null dictionary is read as an empty one, which then fails the check for ids.
    const Dict& given = dict ? *dict : Dict();
    const Value ids = given.get(kShareContentIdsKey);
    // Returns before post, so nothing is registered and the delegate hears nothing; the alert is
    // the sole answer.
    if (!ids) {
        SessionAlert::show(kNoIdsTitle, kNoIdsMessage, {}, kNoIdsButton, std::nullopt);
        return;
    }
    const auto user = AppContextManagement::shareAppContextManagement().userID();
    const Value msisdn = given.get(kShareMsisdnKey);
    const Value pubType = given.get(kSharePubTypeKey);
    const Value viewers = given.get(kShareViewersKey);
    const Value description = given.get(kShareDescriptionKey);
    // The request is built anew from these five keys, so others the caller gave are dropped.
    // MSISDN is the caller's value if given, else the userID of AppContextManagement, else an
    // empty Value.
    post(Dict::make({{kShareMsisdnKey, msisdn ? msisdn : (user ? Value(*user) : Value())},
                     {kSharePubTypeKey, pubType ? pubType : Value(kDefaultPubType)},
                     {kShareViewersKey, viewers ? viewers : Value(Array::make())},
                     {kShareContentIdsKey, ids},
                     {kShareDescriptionKey, description ? description : Value(kDefaultDescription)}}),
         Content::CloudRequestGetOutLink);
}

void ContentRequest::showAlertView(const std::string& title, const std::string& message,
                                   std::weak_ptr<UIAlertViewDelegate> delegate,
                                   const std::optional<std::string>& cancelButtonTitle,
                                   const std::optional<std::string>& otherButtonTtile) {
    AdapterAlert::show(title, message, std::move(delegate), cancelButtonTitle, otherButtonTtile);
}

// Registrations change before the delegate hears anything, and nothing of
// the adapter is touched after: the delegate may destroy it.
void ContentRequest::handleResponse(const DictRef& dict, int type, int status) {
    // Locked once at the start, so the delegate lives through the whole method and delegate_ is
    // not read after a callback.
    const auto delegate = delegate_.lock();
    const bool isList = type == Content::CloudRequestGetContentInfosByType ||
                        type == Content::CloudRequestGetAllContentInfosBySuffix;
    if (status == kTokenTimeout) {
        registration_.unregister(type);
        TokenTimeoutAlert::show();
        if (isList && delegate) delegate->contentRequestEndedWithoutValue(status);
        return;
    }
    // After anything but a time-out the share-link registration ends, whichever type was answered;
    // the two list registrations end together, and stay when the server is busy.
    registration_.unregister(Content::CloudRequestGetOutLink);
    const bool busy = status == kServerBusy;
    if (!busy) {
        registration_.unregister(Content::CloudRequestGetContentInfosByType);
        registration_.unregister(Content::CloudRequestGetAllContentInfosBySuffix);
    }
    // Comes before the busy return, so a share-link request learns of a busy server through
    // setOutLineValue, while a list request gets contentRequestEndedWithoutValue.
    if (type == Content::CloudRequestGetOutLink && delegate) {
        delegate->setOutLineValue(dict ? dict->get(kShareContentIdsKey) : Value(), status);
    }
    if (busy) {
        AdapterAlert::showBusy();
        if (isList && delegate) delegate->contentRequestEndedWithoutValue(status);
        return;
    }
    // A null dictionary still gives an empty list, so the delegate gets the status either way.
    if (isList && delegate) delegate->setContentValue(ContentModel::modelsOfReply(dict), status);
}

}  // namespace velora::app
