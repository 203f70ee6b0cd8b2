/*
 * Builds the callbacks through which lower layers reach the shell and hands each set to its owner
 * in one pass. The helpers in the unnamed namespace only make values: lambdas, or the address of
 * an existing function, which run later, when an alert, a thumbnail or a screen calls for them.
 * The lambdas look up shared objects at that moment, not while install() runs. install() is the
 * one function visible outside.
 */
#include "Classes/ApplicationHooks.h"

#include <memory>
#include <string>
#include <vector>

#include "CloudClient/int/framework/ClientAlerts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "transport/ui/TxUserInterface.h"
#include "Classes/cloudtree/FolderTreeUploads.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/session/MusicPlayback.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/SignedInSession.h"
#include "Classes/shell/TransferBadge.h"
#include "Classes/shell/settings/SettingsHooks.h"
#include "Classes/shell/signin/SignInHooks.h"
#include "Classes/transfermanager/TransferThumbnail.h"
#include "Classes/session/transfers/Uploader.h"

namespace velora::app {

namespace {

// The empty delegate means that nobody here hears which button was pressed, and the empty list
// leaves `button` as the only one. Nothing in this function keeps the alert once the statement
// ends.
void showPlainAlert(const std::string& title, const std::string& message, const std::string& button) {
    std::make_shared<UIAlertView>(title, message, std::weak_ptr<UIAlertViewDelegate>(), button,
                                  std::vector<std::string>())
        ->show();
}

TransferThumbnail::CloudViewHooks photoBrowserThumbnails() {
    return {.make = [](CGRect frame) -> std::shared_ptr<UIView> { return PbPhotoView::initWithFrame(frame); },
            .load = [](UIView& view, const std::optional<Url>& url, const UIImageRef& placeholder) {
                // The hook receives a plain UIView, so the cast checks that it is the kind `make`
                // builds; a view of another type is left untouched.
                if (auto* photo = dynamic_cast<PbPhotoView*>(&view)) photo->setImageWithURL(url, placeholder);
            }};
}

// The sign-in screen shows over the master list, whose used-space bar it
// finds full; a completed sign-in starts the signed-in session.
SignInHooks::Hooks signInToShell() {
    return {.signInShowing =
                [] {
                    // The bar can be null; the sign-in screen then shows without changing
                    // anything.
                    if (const auto& usedSpace = RootViewController::shareRootViewController()->usedSpace()) {
                        usedSpace->setProgress(1.0);
                    }
                },
            .signedIn = SignedInSession::start};
}

SettingsHooks::Hooks settingsToShell() {
    return {.makeGuide = []() -> std::shared_ptr<UIViewController> {
                return std::make_shared<NewUserGuideViewController>(NewUserGuideViewController::kNibName);
            },
            .clearTransferCount =
                [] {
                    // Static, because the notification carries the string's address: it stays
                    // valid even for an observer that reads it after post() has returned.
                    static const std::string noTransfers = "0";
                    NotificationCenter::defaultCenter().post(TransferBadge::kUpDownloaderCountNotification,
                                                             &noTransfers);
                }};
}

}  // namespace

void ApplicationHooks::install() {
    transport::ui::TxUserInterface::install();
    ClientAlerts::install(showPlainAlert);
    MusicPlayback::install(MusicPlayerSlots::playbackHooks());
    TransferThumbnail::installCloudViewHooks(photoBrowserThumbnails());
    // The uploader takes its hooks on its shared instance, while the other receivers take theirs
    // through static functions.
    Uploader::sharedUploaderWithTarget(nullptr).setHooks(FolderTreeUploads::hooks());
    SignInHooks::install(signInToShell());
    SettingsHooks::install(settingsToShell());
}

}  // namespace velora::app
