/*
 * Presents the sign-in form over the host, fills it, and hands its view to the writer twice: first
 * the plain form, then with the picture-code panel up. The update check's address is shared state,
 * so it is swapped before the screen is made and put back after the screen is dismissed.
 */
#include "tools/screens/SignInScene.h"

#include "Classes/session/VersionCheckSettings.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIResponder.h"
#include "testserver/PictureCodeImage.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

// The screen's update check would ask the real store: a closed port fails it at once.
constexpr const char* kClosedLookup = "http://127.0.0.1:9/lookup?id=%@";
constexpr const char* kPassword = "velora88";

// Lets the presentation and the overlay's fades run out.
void letFadesRunOut() { ScreensLoopback::runFor(600); }

}  // namespace

bool SignInScene::writeScreens(const Writer& write) {
    // Held by reference, so assigning to it changes the shared settings; the former value is
    // copied out before that.
    std::string& lookup = app::VersionCheckSettings::shared().lookupAddress;
    const std::string formerLookup = lookup;
    lookup = kClosedLookup;
    auto screen = std::make_shared<app::UserLoginViewController>(app::UserLoginViewController::kNibName);
    host_.presentViewController(std::make_shared<UINavigationController>(screen), false);
    letFadesRunOut();
    screen->userNameField()->setText(kNumber);
    screen->userPassWord()->setText(kPassword);
    bool written = write("sign-in.png", *screen->view());

    screen->showVerificationView();
    screen->getPicVerificationImag(testserver::PictureCodeImage::png(kPictureCode));
    if (auto editing = UIResponder::currentFirstResponder()) editing->resignFirstResponder();
    letFadesRunOut();
    // The write stands first in the condition, so the second picture is attempted even when the
    // first failed.
    written = write("sign-in-picture-code.png", *screen->view()) && written;

    host_.dismissViewControllerAnimated(false);
    letFadesRunOut();
    lookup = formerLookup;
    return written;
}

}  // namespace velora::screens
