/*
 * Runs its steps straight through on shared objects and keeps no state of its own, so a second
 * call simply repeats them all.
 */
#include "Classes/shell/SignedInSession.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/RootViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIApplication.h"

namespace velora::app {

void SignedInSession::start() {
    RootViewController::shareRootViewController()->checkLoginType();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    session.setGuestUser("1");
    // Stored in the defaults too, so that the login type outlasts this run of the application.
    UserDefaults::standardUserDefaults().setObject(Value("1"), Common::kLoginTypeKey);
    session.setOnline("1");
    session.setLoginType("1");
    UIApplication::sharedApplication().setStatusBarHidden(false);
    // Reloaded last, when the session already says signed in and online.
    Uploader::sharedUploaderWithTarget().reloadUploadData();
    Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
}

}  // namespace velora::app
