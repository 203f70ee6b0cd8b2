/*
 * Sends two catalog requests built from the session and the configuration, and routes their
 * replies to a delegate. Both go through post; the reply comes back through the callback given to
 * registration_ and ends in handleResponse, which tells the two apart by type. A registration
 * serves one reply, so hearing another takes a new post.
 */
#include "Classes/session/content/SyncDirFileInfo_Service.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/TokenTimeoutAlert.h"
#include "Classes/session/core/UserSyncToken.h"
#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {


// An absent text becomes a nil Value rather than an empty string.
Value textOrNil(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

}  // namespace

// The token is read once, so one stored later is not seen by this object. The callback captures
// this, so the object must stay at its address while it is registered.
SyncDirFileInfo_Service::SyncDirFileInfo_Service()
    : syncToken_(UserSyncToken::read()),
      registration_([this](const DictRef& dict, int type, int status) { handleResponse(dict, type, status); }) {
    IClient::sharedInstance().InitConfig();
}

void SyncDirFileInfo_Service::post(const DictRef& dict, int type) {
    // Registering comes first, so a reply that arrived during postRequest would still find its
    // handler.
    registration_.registerFor(type);
    IClient::sharedInstance().postRequest(dict, type);
}

void SyncDirFileInfo_Service::creatsyncDir() {
    const AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    post(Dict::make({{"MSISDN", textOrNil(session.userID())},
                     {"catalogID", textOrNil(session.photoCatalogID())},
                     {"contentType", "0"},
                     {"filterType", "0"},
                     {"catalogSortType", "-1"},
                     {"contentSortType", "2"},
                     {"sortDirection", "0"},
                     {"startNumber", "-1"},
                     {"catalogType", "7"}}),
         Catalog::CloudRequestGetDisk);
}

// The account here is the configuration's mobile number, while creatsyncDir sends the session's
// user id. Without a photo catalog the list is sent empty instead of holding a nil.
void SyncDirFileInfo_Service::syncDirFileInfo() {
    const AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    const auto photoCatalog = session.photoCatalogID();
    post(Dict::make({{"account", textOrNil(Config::getInstance().strMobileNumber())},
                     {"catalogIDList", photoCatalog ? Array::make({*photoCatalog}) : Array::make()},
                     {"syncToken", syncToken_}}),
         Catalog::CloudRequestSyncDirFileInfo);
}

// The delegate may destroy the adapter: nothing of it is touched after.
void SyncDirFileInfo_Service::handleResponse(const DictRef& dict, int type, int status) {
    // Done before the delegate is called, so a delegate that posts the same type again from its
    // callback keeps the new registration.
    registration_.unregister(type);
    if (status == kTokenTimeout) {
        TokenTimeoutAlert::show();
        return;
    }
    // The locked pointer keeps the delegate alive until its callback returns, even if its last
    // other owner lets go meanwhile.
    const auto delegate = delegate_.lock();
    if (!delegate) return;
    if (type == Catalog::CloudRequestGetDisk) {
        if (status == 0) {
            delegate->creatsynDirHandle(Value());
        } else {
            delegate->creatsynDirFailHandle(status);
        }
    } else if (type == Catalog::CloudRequestSyncDirFileInfo) {
        delegate->syncSucessHandle(dict);
    }
}

}  // namespace velora::app
