#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudReplyFolding.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/DispatchQueue.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The one serial queue of file-manager requests. A request is
// {"CloudManager_Key_Request_Style": style, "CloudManager_Key_Request_KeyDataParameter": parameters};
// one goes out at a time with its missing parameters filled in, a successful
// reply is folded into the tree and a failed one shows its text, and then
// "CloudManager_notification_success_"/"…fail_" + the style's suffix is
// posted, so observers find the tree already changed. The success of
// RenameFile, DelFile and SignFile carries the posted request as userInfo.
// Replies are matched by type; a listing reply for another folder belongs to
// another component and is ignored. A listing that gets no answer for a
// folder the tree holds entries of says the folder is browsed offline. A
// waiting request offered by another user than the one signed in when it
// comes up is dropped. A large first page is built on a queue of its own
// and attached to the tree, and its success posted, on a later turn of the
// main run loop; the queue stays loading until then. Main thread.
class CloudManagerRequest {
public:
    static constexpr const char* kStyleKey = "CloudManager_Key_Request_Style";
    static constexpr const char* kParameterKey = "CloudManager_Key_Request_KeyDataParameter";
    static constexpr int kNoNetwork = -100;
    // A local failure of the client library, or no reply at all.
    static constexpr int kNoReply = -1;
    static constexpr const char* kOfflineBrowsing = "网络故障，现进入离线浏览状态";

    static CloudManagerRequest& defaultCloudManger();
    explicit CloudManagerRequest(CloudModelControl& store);
    CloudManagerRequest(const CloudManagerRequest&) = delete;
    CloudManagerRequest& operator=(const CloudManagerRequest&) = delete;

    void sendCloudMangerRequest(const DictRef& request);
    void handleResponse(const DictRef& reply, int type, int status);
    // The request with its completed parameters; nullptr when it cannot go.
    DictRef addDefaultParameter(const DictRef& request);
    bool isLoading() const { return isLoading_; }
    std::size_t waitingCount() const { return requestDicArray_.size(); }

private:
    struct Waiting {
        DictRef request;
        std::optional<std::string> user;
    };

    CloudModelControl& store_;
    CloudReplyFolding folding_;
    ReplyRegistration registration_;
    bool isLoading_ = false;
    std::string nowRequest_;
    DictRef postDic_;
    std::deque<Waiting> requestDicArray_;
    // Serial: one page is built at a time, and what a page replaced is let go there too.
    DispatchQueueRef pageBuilder_ = DispatchQueue::makeSerial("velora.listing-page-builder");
    // Tells a page built off the main thread whether this queue is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    static std::recursive_mutex& classLock();
    static bool isOnline();
    void send(const DictRef& request);
    void loadNextRequest();
    void finish(const DictRef& reply, int status);
    void endRequest();
    // Where the folder is when the reply is a first page too large to build on the main thread.
    std::optional<std::string> largePagePath(const DictRef& reply, const Dict& posted);
    void buildLargePage(const DictRef& reply, const std::string& folderPath);
    void attachLargePage(DictRef reply, const std::string& folderPath, CloudFoldModelRef files);
    bool isForeignReply(const DictRef& reply, int type) const;
    void completeParameters(const std::string& style, Dict& parameters);
    void dealErrorRequestBack(const std::string& style, int status);
    bool isUnansweredListingOfCachedFolder(const std::string& style, int status) const;
    void sendSuccessNotification();
    static void sendFailNotification(const std::string& style);
};

}  // namespace velora::app
