/*
 * Sends folder and feedback requests through IClient and turns their replies into calls on a
 * CatalogDelegate. A request method hands a dictionary and a type to post, and the reply comes
 * back through registration_ to handleResponse. That method settles busy and time-out replies
 * first, then ends the registration and lets tell shape the result. The delegate is held weakly,
 * so a reply that finds it gone is dropped.
 */
#include "Classes/session/content/CatalogRequest.h"

#include "Classes/session/core/AdapterAlert.h"
#include "Classes/session/content/CloudCatalog.h"
#include "Classes/session/core/TokenTimeoutAlert.h"
#include "Classes/session/content/ContentModel.h"
#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/business/FeedBack.h"
#include "CloudClient/int/framework/IClient.h"
#include "Classes/Namespace.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

constexpr const char* kCatalogInfoKey = "catalogInfo";

// The trial values the move, copy and rename operations send.
constexpr const char* kTrialMobileNumber = "13900000000";
constexpr const char* kTrialContentID = "trial-content";
constexpr const char* kTrialCatalogIDs[] = {"trial-catalog-1", "trial-catalog-2", "trial-catalog-3"};
constexpr const char* kTrialNewCatalogID = "trial-target";

}  // namespace

// The handler keeps a bare this, so registration_ must not outlive the adapter; as a member it is
// destroyed with it.
CatalogRequest::CatalogRequest()
    : registration_([this](const DictRef& dict, int type, int status) { handleResponse(dict, type, status); }) {}

// Registers before sending, so the handler is in place however soon the reply comes.
void CatalogRequest::post(const DictRef& dict, int type) {
    registration_.registerFor(type);
    IClient::sharedInstance().postRequest(dict, type);
}

void CatalogRequest::removeCatalog(const DictRef& dict) { post(dict, Catalog::CloudRequestMgtVirDirInfo); }

void CatalogRequest::testFeedBackSave(const DictRef& dict) { post(dict, FeedBack::CloudRequestFeedBack); }

void CatalogRequest::getWholeCatalog(const DictRef& dict) { post(dict, Catalog::CloudRequestGetWholeCatalog); }

void CatalogRequest::getCatalogListInfo(const DictRef& dict) { post(dict, Catalog::CloudRequestGetDisk); }

void CatalogRequest::mkdirCatalog(const DictRef& dict) { post(dict, Catalog::CloudRequestCreatCatalog); }

// Lists content under contentInfoList, where copyCatalog lists folders under catalogInfoList; both
// name the target as newCatalogID.
void CatalogRequest::moveCatalog() {
    post(Dict::make({{"MSISDN", kTrialMobileNumber},
                     {"contentInfoList", Array::make({kTrialContentID})},
                     {"newCatalogID", kTrialNewCatalogID}}),
         Catalog::CloudRequestMoveContentCatalog);
}

void CatalogRequest::copyCatalog() {
    post(Dict::make({{"MSISDN", kTrialMobileNumber},
                     {"catalogInfoList", Array::make({kTrialCatalogIDs[0], kTrialCatalogIDs[1], kTrialCatalogIDs[2]})},
                     {"newCatalogID", kTrialNewCatalogID}}),
         Catalog::CloudRequestCopyContentCatalog);
}

void CatalogRequest::updataCatalog() {
    post(Dict::make({{"MSISDN", kTrialMobileNumber}, {"catalogID", kTrialCatalogIDs[0]}, {"catalogName", "trial"}}),
         Catalog::CloudRequestUpdateCatalogInfo);
}

void CatalogRequest::showAlertView(const std::string& title, const std::string& message,
                                   std::weak_ptr<UIAlertViewDelegate> delegate,
                                   const std::optional<std::string>& cancelButtonTitle,
                                   const std::optional<std::string>& otherButtonTtile) {
    AdapterAlert::show(title, message, std::move(delegate), cancelButtonTitle, otherButtonTtile);
}

// Must match the cases of tell: an ordinary reply of a type missing here stops before tell, and a
// type missing there is unregistered without a word to the delegate.
bool CatalogRequest::isOwnType(int type) {
    return type == Catalog::CloudRequestMgtVirDirInfo || type == FeedBack::CloudRequestFeedBack ||
           type == Catalog::CloudRequestGetDisk || type == Catalog::CloudRequestCreatCatalog ||
           type == Catalog::CloudRequestGetWholeCatalog;
}

// The delegate may destroy the adapter: nothing of it is touched after.
void CatalogRequest::handleResponse(const DictRef& dict, int type, int status) {
    if (status == kServerBusy) {
        AdapterAlert::showBusy();
        // The feedback screen waits under its overlay for an end.
        if (type == FeedBack::CloudRequestFeedBack) endWithoutReply(type);
        return;
    }
    if (status == kTokenTimeout) {
        // Ends whatever type came, even one that isOwnType refuses; the delegate is not called.
        registration_.unregister(type);
        TokenTimeoutAlert::show();
        return;
    }
    // Move, copy and rename replies stop here, as tell has no case for them.
    if (!isOwnType(type)) return;
    // Done before the delegate hears, since it may post the same type again from its callback;
    // unregistering afterwards would withdraw that new registration.
    registration_.unregister(type);
    if (const auto delegate = delegate_.lock()) tell(*delegate, dict, type, status);
}

// The null dictionary makes tell report the code as "", so the delegate gets a list of one empty
// text.
void CatalogRequest::endWithoutReply(int type) {
    registration_.unregister(type);
    if (const auto delegate = delegate_.lock()) tell(*delegate, nullptr, type, kServerBusy);
}

// Static, so it cannot touch an adapter the delegate has destroyed. The status is passed on for a
// delete and dropped for the other types: a delete with status 0 arrives as the list {"0"}.
void CatalogRequest::tell(CatalogDelegate& delegate, const DictRef& dict, int type, int status) {
    const Dict& reply = dict ? *dict : Dict();
    switch (type) {
        case Catalog::CloudRequestMgtVirDirInfo:
            delegate.setCatalogValue(Array::make({std::to_string(status)}), kDeleteReportType);
            break;
        case FeedBack::CloudRequestFeedBack: {
            const Value code = reply.get(FeedBack::kCodeKey);
            delegate.setCatalogValue(Array::make({code.isString() ? code : Value("")}), type);
            break;
        }
        case Catalog::CloudRequestGetDisk:
            delegate.setCatalogValue(ContentModel::modelsOfReply(dict), type);
            break;
        case Catalog::CloudRequestCreatCatalog:
            delegate.setCatalogValue(newCatalogEntry(dict), type);
            break;
        case Catalog::CloudRequestGetWholeCatalog:
            // wholeCatalog returns a node even for an empty dictionary, so this check is what
            // turns an empty reply into null.
            delegate.setCloudCatalog(dict && !dict->empty() ? CloudCatalog::wholeCatalog(*dict) : nullptr);
            break;
    }
}

// Gives one dictionary with the folder's name as key and its id as value, such as {"Photos":
// "17"}; without a catalogInfo dictionary the delegate gets null instead of a list.
ArrayRef CatalogRequest::newCatalogEntry(const DictRef& reply) {
    const DictRef info = reply ? reply->get(kCatalogInfoKey).dict() : nullptr;
    if (!info) return nullptr;
    const Value name = info->get("catalogName");
    const std::string shownName = name.isString() ? ContentModel::redecodedName(name.string()) : std::string();
    return Array::make({Dict::make({{shownName, info->get("catalogID")}})});
}

}  // namespace velora::app
