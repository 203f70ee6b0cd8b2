#pragma once

#include <memory>
#include <string>

#include "Classes/session/core/ReplyRegistration.h"
#include "Classes/session/content/SyncDirFileInfoDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The sync-folder step of sign-in: lists the session's photo catalog (2001)
// and asks for its changes after the account's sync token (2008), taken
// when the adapter is made. No alerts but the time-out's: a token time-out
// shows it and tells the delegate nothing; a listing tells the
// delegate creatsynDirHandle on success, creatsynDirFailHandle otherwise.
//
// The delegate is not owned. Main thread; destroying the adapter withdraws
// every registration.
class SyncDirFileInfo_Service {
public:
    SyncDirFileInfo_Service();

    void setDelegate_(std::weak_ptr<SyncDirFileInfoDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& syncToken() const { return syncToken_; }

    void creatsyncDir();
    void syncDirFileInfo();

    void handleResponse(const DictRef& dict, int type, int status);

private:
    std::string syncToken_;
    std::weak_ptr<SyncDirFileInfoDelegate> delegate_;
    ReplyRegistration registration_;

    void post(const DictRef& dict, int type);
};

}  // namespace velora::app
