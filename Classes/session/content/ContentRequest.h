#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/session/content/ContentDelegate.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Content lists by type (3003) or by suffix (3004), thumbnail addresses
// (3002) and share links (3005) for the content screens. Each operation
// registers for its type and posts; the reply becomes ContentModels or the
// link list for the delegate. A token time-out shows the time-out alert; a
// busy reply shows the busy alert (not while offline) and leaves the list
// types registered. Any reply but a time-out ends the share-link
// registration, and any but a time-out or busy ends the list ones.
//
// The delegate is not owned. Main thread; destroying the adapter withdraws
// every registration.
class ContentRequest {
public:
    static constexpr const char* kDefaultPubType = "1";
    static constexpr const char* kDefaultDescription = "OutLineDesc";

    ContentRequest();

    void setDelegate(std::weak_ptr<ContentDelegate> delegate) { delegate_ = std::move(delegate); }

    void getFilesContentByType(const DictRef& dict);
    void getCloudImage(const DictRef& dict);
    // Without "RequestContentIdArray" nothing is posted and an alert says so
    // (also offline); the other keys fall back to the session's user, "1",
    // no viewers and "OutLineDesc".
    void getOutLine(const DictRef& dict);
    void getMutiCtnByType(const DictRef& dict);
    void unregisterResponseHanderWithType(int type) { registration_.unregister(type); }
    bool isRegisteredFor(int type) const { return registration_.isRegisteredFor(type); }
    static void showAlertView(const std::string& title, const std::string& message,
                              std::weak_ptr<UIAlertViewDelegate> delegate,
                              const std::optional<std::string>& cancelButtonTitle,
                              const std::optional<std::string>& otherButtonTtile);

    void handleResponse(const DictRef& dict, int type, int status);

private:
    std::weak_ptr<ContentDelegate> delegate_;
    ReplyRegistration registration_;

    void post(const DictRef& dict, int type);
};

}  // namespace velora::app
