/*
 * Sends file-manager requests one after another and turns each reply into a change of the folder
 * tree and a notification. A request goes from sendCloudMangerRequest to send, either at once or
 * after waiting in requestDicArray_, has its parameters completed and is posted; the reply comes
 * back through handleResponse to finish. From there it is folded in directly, or takes the detour
 * of buildLargePage and attachLargePage, and endRequest starts the next one. isLoading_,
 * nowRequest_ and postDic_ describe the one request under way and are read by each of these steps.
 */
#include "Classes/cloudtree/CloudManagerRequest.h"

#include <algorithm>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/session/core/AppContextManagement.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "transport/Reachability.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

using S = CloudRequestStyles;

constexpr int kListingType = 2001;
constexpr const char* kDeleteVirCatalogID = "66285634895795151661";

std::optional<std::string> signedInUser() { return AppContextManagement::shareAppContextManagement().userID(); }

// A key the caller has given wins, whatever its value; only an absent key gets the default.
void setMissing(Dict& parameters, const char* key, Value value) {
    if (!parameters.contains(key)) parameters.set(key, std::move(value));
}

}  // namespace

CloudManagerRequest& CloudManagerRequest::defaultCloudManger() {
    // Made on first use and never deleted, so the callback registered with it stays valid until
    // the process ends.
    static CloudManagerRequest* shared = new CloudManagerRequest(CloudModelControl::defaultCloudModelControl());
    return *shared;
}

CloudManagerRequest::CloudManagerRequest(CloudModelControl& store)
    : store_(store),
      folding_(store),
      registration_([this](const DictRef& reply, int type, int status) { handleResponse(reply, type, status); }) {}

// One lock serves every instance. It is recursive because the same thread comes back while holding
// it: a refused post calls handleResponse from within send, and an observer of a notification may
// offer its next request at once.
std::recursive_mutex& CloudManagerRequest::classLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool CloudManagerRequest::isOnline() {
    const auto reachability = Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() != ReachabilityStatusNone;
}

void CloudManagerRequest::sendCloudMangerRequest(const DictRef& request) {
    std::lock_guard<std::recursive_mutex> hold(classLock());
    if (!request) return;
    // Without a network the request fails on the spot, even while another one is loading; it is
    // not kept for later.
    if (!isOnline()) {
        const std::string style = CloudFileModel::textOf(request->get(kStyleKey));
        dealErrorRequestBack(style, kNoNetwork);
        sendFailNotification(style);
        return;
    }
    if (isLoading_) {
        // The user is noted now, because another one may be signed in when the request comes up;
        // loadNextRequest compares the two.
        requestDicArray_.push_back({request, signedInUser()});
        return;
    }
    send(request);
}

void CloudManagerRequest::send(const DictRef& request) {
    // Set before the parameters are completed: addDefaultParameter may post a failure, and a
    // request offered by an observer of it must join the queue instead of starting inside this
    // one.
    isLoading_ = true;
    nowRequest_ = CloudFileModel::textOf(request->get(kStyleKey));
    const int type = S::typeOf(nowRequest_);
    DictRef completed = type == S::kUnknownStyle ? nullptr : addDefaultParameter(request);
    // An unknown style or a missing user ends the request here without a notification; for a
    // missing ContentID, addDefaultParameter has already posted one.
    if (!completed) {
        isLoading_ = false;
        loadNextRequest();
        return;
    }
    // Kept before the post, since a refused post runs through handleResponse and finish at once
    // and both look at it.
    postDic_ = completed;
    // Registered ahead of the post, so that a reply cannot arrive with nobody listening.
    registration_.registerFor(type);
    const int posted = IClient::sharedInstance().postRequest(completed->get(kParameterKey).dict(), type);
    // No reply follows a refused post: it counts as a failed reply.
    if (posted != 0) handleResponse(nullptr, type, posted);
}

DictRef CloudManagerRequest::addDefaultParameter(const DictRef& request) {
    if (!signedInUser()) return nullptr;
    const std::string style = CloudFileModel::textOf(request->get(kStyleKey));
    // Defaults are filled into copies, so the dictionary the caller handed over stays as it was.
    DictRef copy = request->deepCopy();
    DictRef given = request->get(kParameterKey).dict();
    DictRef parameters = given ? given->deepCopy() : Dict::make();
    // These three styles act on one given file, and no default could stand in for its id.
    const bool needsContent = style == S::kFileInformation || style == S::kRenameFile || style == S::kSignFile;
    if (needsContent && !parameters->contains("ContentID")) {
        sendFailNotification(style);
        return nullptr;
    }
    completeParameters(style, *parameters);
    copy->set(kParameterKey, parameters);
    return copy;
}

void CloudManagerRequest::completeParameters(const std::string& style, Dict& parameters) {
    const std::string user = signedInUser().value_or("");
    const Value firstFold = store_.getFirstFoldID() ? Value(*store_.getFirstFoldID()) : Value();
    const auto listedCounts = [&](std::int64_t& folds, std::int64_t& files, std::int64_t& start) {
        const auto path = store_.getAbsolutePathByFoldID(CloudFileModel::textOf(parameters.get("catalogID")));
        const auto folder = path ? store_.getFoldModelByFoldPath(*path) : nullptr;
        folds = folder ? static_cast<std::int64_t>(folder->subFoldArray().size()) : 0;
        files = folder ? static_cast<std::int64_t>(folder->subFileArray().size()) : 0;
        start = folder ? folder->addBeginStartNum() : 0;
    };
    if (style == S::kDropBoxStruct || style == S::kFileInformation) {
        setMissing(parameters, "ownerMSISDN", user);
    } else if (style == S::kFoldStruct || style == S::kGetMoreFoldStruct) {
        std::int64_t folds = 0, files = 0, start = 0;
        listedCounts(folds, files, start);
        const bool first = style == S::kFoldStruct;
        setMissing(parameters, "catalogType", "-1");
        setMissing(parameters, "MSISDN", user);
        setMissing(parameters, "catalogID", firstFold);
        setMissing(parameters, "filtertype", 0);
        setMissing(parameters, "contentType", 0);
        setMissing(parameters, "sortDirection", 1);
        // Listing numbers start at 1. With 3 sub-folders and 40 files held and a start number of
        // 0, the next page skips 43 entries and asks for 44 to 63, which is 20 entries. A first
        // listing skips nothing and starts at 1.
        const std::int64_t skipped = first ? 0 : folds + files + start;
        setMissing(parameters, "startNumber", skipped + 1);
        // A first listing asks for at least one full page, and for more when the folder already
        // holds more sub-folders than that.
        setMissing(parameters, "endNumber",
                   first ? std::max<std::int64_t>(CloudReplyFolding::kPageSize, folds) : skipped + 20);
    } else if (style == S::kCreateFold) {
        setMissing(parameters, "ownerMSISDN", user);
        setMissing(parameters, "parentCatalogID", firstFold);
        setMissing(parameters, "newcatalogName", "newFold");
        setMissing(parameters, "catalogType", 0);
    } else if (style == S::kRenameFold) {
        setMissing(parameters, "MSISDN", user);
        setMissing(parameters, "catalogID", firstFold);
        setMissing(parameters, "catalogName", "RenameFold");
    } else if (style == S::kRenameFile || style == S::kSignFile) {
        const std::string name = style == S::kRenameFile ? "RenameFile" : "SignFile";
        // The placeholder name also gives the description: "SignFile" leads to "SignFileDesc".
        setMissing(parameters, "MSISDN", user);
        setMissing(parameters, "RequestContentUpd_Name", name);
        setMissing(parameters, "RequestContentUpd_Desc", name + "Desc");
        setMissing(parameters, "RequestContentUpd_TagList", Array::make());
    } else if (style == S::kDelFold || style == S::kDelFile) {
        setMissing(parameters, "account", user);
        setMissing(parameters, "catalogIDList", Array::make());
        setMissing(parameters, "contentIDList", Array::make());
        setMissing(parameters, "opr", 2);
        setMissing(parameters, "virCatalogID", kDeleteVirCatalogID);
    } else if (style == S::kGetSignFile) {
        setMissing(parameters, "userMSISDN", user);
        setMissing(parameters, "isSumnum", "1");
        setMissing(parameters, "contentType", "0");
        setMissing(parameters, "contentSortType", "0");
        setMissing(parameters, "sortDirection", "0");
        setMissing(parameters, "startNumber", "-1");
        setMissing(parameters, "endNumber", "200");
        setMissing(parameters, "tag", "重要");
    } else if (style == S::kMoveFileOrFold) {
        setMissing(parameters, "MSISDN", user);
        setMissing(parameters, "contentInfoList", Array::make());
        setMissing(parameters, "catalogInfoList", Array::make());
        setMissing(parameters, "newCatalogID", firstFold);
    }
}

bool CloudManagerRequest::isForeignReply(const DictRef& reply, int type) const {
    // Only a listing reply that names its parent folder can be foreign. A failure without a reply
    // passes, so it still ends the request under way.
    if (type != kListingType || !reply || !reply->contains("parentCatalogID") || !postDic_) return false;
    const DictRef posted = postDic_->get(kParameterKey).dict();
    const std::string asked = posted ? CloudFileModel::textOf(posted->get("catalogID")) : std::string();
    // The folder named by the reply is compared with the one posted, after the defaults were
    // filled in.
    return CloudFileModel::textOf(reply->get("parentCatalogID")) != asked;
}

void CloudManagerRequest::handleResponse(const DictRef& reply, int type, int status) {
    std::lock_guard<std::recursive_mutex> hold(classLock());
    // Type and folder are the only link between reply and request. A reply that comes when nothing
    // is loading is dropped, and so is one of another type; neither disturbs the queue.
    if (!isLoading_ || type != S::typeOf(nowRequest_) || isForeignReply(reply, type)) return;
    finish(reply, status);
}

void CloudManagerRequest::finish(const DictRef& reply, int status) {
    if (status != 0) {
        // nowRequest_ must still name the failed request for the text and the notification, so
        // endRequest, which may start the next one, comes last.
        dealErrorRequestBack(nowRequest_, status);
        sendFailNotification(nowRequest_);
        endRequest();
        return;
    }
    const DictRef given = postDic_ ? postDic_->get(kParameterKey).dict() : nullptr;
    const Dict posted = given ? *given : Dict();
    if (const auto path = largePagePath(reply, posted)) {
        buildLargePage(reply, *path);
        return;
    }
    folding_.dealResponseDic(nowRequest_, posted, reply ? *reply : Dict());
    // Posted while isLoading_ is still true: a request an observer offers in answer waits its turn
    // behind those already queued.
    sendSuccessNotification();
    endRequest();
}

std::optional<std::string> CloudManagerRequest::largePagePath(const DictRef& reply, const Dict& posted) {
    // Any other style, a failed look-up of the folder or a smaller page gives no path, and finish
    // then folds the reply in directly.
    if (nowRequest_ != S::kFoldStruct || !reply || !CloudReplyFolding::isLargePage(*reply)) return std::nullopt;
    return folding_.listedPath(posted);
}

// Built while the main run loop serves its other work. The client library's
// delivery of the reply has ended by the time the page is attached.
void CloudManagerRequest::buildLargePage(const DictRef& reply, const std::string& folderPath) {
    // The request stays the current one while its page is built, so a second reply of this type
    // would pass the checks of handleResponse; taking the registration away keeps it from
    // arriving.
    registration_.unregister(S::typeOf(nowRequest_));
    pageBuilder_->async([this, alive = std::weak_ptr<bool>(alive_), reply, folderPath] {
        auto files = CloudReplyFolding::filesOfPage(*reply, folderPath);
        RunLoop::main().post([this, alive, reply, folderPath, files = std::move(files)]() mutable {
            // The object may be gone by the time the page is ready. Its pointer is used only after
            // the weak flag still locks; otherwise the page is dropped.
            if (alive.lock()) attachLargePage(std::move(reply), folderPath, std::move(files));
        });
    });
}

void CloudManagerRequest::attachLargePage(DictRef reply, const std::string& folderPath, CloudFoldModelRef files) {
    std::lock_guard<std::recursive_mutex> hold(classLock());
    folding_.attachFirstPage(folderPath, *reply, *files);
    // The reply and the files the folder had are as large as the page: they are let go on the builder's thread.
    pageBuilder_->async([reply = std::move(reply), files = std::move(files)] {});
    sendSuccessNotification();
    endRequest();
}

void CloudManagerRequest::endRequest() {
    // The type is worked out from nowRequest_, which loadNextRequest may overwrite, so this has to
    // come first.
    registration_.unregister(S::typeOf(nowRequest_));
    isLoading_ = false;
    loadNextRequest();
}

void CloudManagerRequest::loadNextRequest() {
    std::lock_guard<std::recursive_mutex> hold(classLock());
    while (!isLoading_ && !requestDicArray_.empty()) {
        // Taken out of the queue before it is sent: send can fail at once and come back into this
        // method, which then finds the queue already shortened.
        Waiting next = std::move(requestDicArray_.front());
        requestDicArray_.pop_front();
        // A dropped request leaves isLoading_ false, so the loop goes on to the next one. Two
        // absent users compare equal, but addDefaultParameter then refuses the request.
        if (next.user == signedInUser()) send(next.request);
    }
}

void CloudManagerRequest::dealErrorRequestBack(const std::string& style, int status) {
    const auto text = isUnansweredListingOfCachedFolder(style, status) ? std::optional<std::string>(kOfflineBrowsing)
                                                                       : S::errorText(style, status);
    // A status without a text shows nothing; the callers post the failure notification either way.
    if (text) {
        YBProgressShow::defaultProgress().showTextHideAfterDelayTime(*text, ProgressHUD::kModeText, true,
                                                                     YBProgressShow::kNoticeSeconds);
    }
}

// As when the tree cannot be reloaded: what the tree holds of the folder
// stays on show, offline.
bool CloudManagerRequest::isUnansweredListingOfCachedFolder(const std::string& style, int status) const {
    // Being offline before the post is kNoNetwork, not kNoReply, so that case gets its text from
    // the style table.
    if (status != kNoReply || (style != S::kFoldStruct && style != S::kGetMoreFoldStruct) || !postDic_) return false;
    const DictRef posted = postDic_->get(kParameterKey).dict();
    const auto path = posted ? store_.getAbsolutePathByFoldID(CloudFileModel::textOf(posted->get("catalogID")))
                             : std::nullopt;
    const auto folder = path ? store_.getFoldModelByFoldPath(*path) : nullptr;
    return folder && !(folder->subFoldArray().empty() && folder->subFileArray().empty());
}

void CloudManagerRequest::sendSuccessNotification() {
    const bool carriesRequest = nowRequest_ == S::kRenameFile || nowRequest_ == S::kDelFile ||
                                nowRequest_ == S::kSignFile;
    // Observers get a deep copy and cannot change the request kept here; for the other styles the
    // user info is null.
    NotificationCenter::defaultCenter().post(S::successName(nowRequest_), nullptr,
                                             carriesRequest && postDic_ ? postDic_->deepCopy() : nullptr);
}

void CloudManagerRequest::sendFailNotification(const std::string& style) {
    NotificationCenter::defaultCenter().post(S::failName(style));
}

}  // namespace velora::app
