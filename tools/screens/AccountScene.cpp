/*
 * Presents the sign-in screens one after another over the window's root controller, lets time pass
 * on a pinned clock, hands the window to the writer and dismisses the screen again. The clock
 * stays pinned across both groups of pictures, so time moves on it only through settle. Two
 * process-wide settings, the first-login flag and the ability to send texts, are switched on for
 * the screens that need them and set to false afterwards.
 */
#include "tools/screens/AccountScene.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/shell/signin/InputPasswordViewController.h"
#include "Classes/shell/signin/LoginForMessageView.h"
#include "Classes/shell/signin/RetrievePasswordViewController.h"
#include "Classes/shell/signin/UserRegisterViewController.h"
#include "platform/ui/compose/MFMessageComposeViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

constexpr int kCountedSeconds = 12;

std::shared_ptr<UINavigationController> formSheet(const std::shared_ptr<UIViewController>& root) {
    auto sheet = std::make_shared<UINavigationController>(root);
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    // The size the sign-in screen gives its sheets.
    sheet->setPreferredFormSheetSize(CGSize{320, 460});
    return sheet;
}

}  // namespace

bool AccountScene::writeScreens(const Writer& write) {
    clock_.pin();
    bool written = writeSmsSignIn(write);
    // The call stands before the && so that the sheets are still written when the first picture
    // failed.
    written = writeSheets(write) && written;
    clock_.unpin();
    return written;
}

void AccountScene::settle(double seconds) {
    // The clock moves first, so that the run after it already sees the new time.
    clock_.step(platform::seconds(seconds));
    ScreensLoopback::runFor(50);
}

// The form without a controller: the code button counts down and asks no one.
bool AccountScene::writeSmsSignIn(const Writer& write) {
    app::AppContextManagement::shareAppContextManagement().setIsFirstLoginMesg(true);
    auto screen = std::make_shared<UIViewController>();
    auto form = app::LoginForMessageView::initWithFrame({{0, 0}, UIScreen::mainScreen().applicationFrame().size});
    screen->view()->addSubview(form);
    host_.presentViewController(screen, false);
    form->loginTextField()->setText("13800138000");
    form->messageCodeTextf()->setText("305172");
    form->getMessageAction();
    // Twelve single seconds, not one jump of twelve, give the countdown a turn of the loop at
    // every second.
    for (int second = 0; second < kCountedSeconds; ++second) settle(1);
    const bool written = write("sms-sign-in.png", window_);
    host_.dismissViewControllerAnimated(false);
    app::AppContextManagement::shareAppContextManagement().setIsFirstLoginMesg(false);
    settle(1);
    return written;
}

bool AccountScene::writeSheets(const Writer& write) {
    // Set before the registration screen is made, and left on until both sheets are gone.
    MFMessageComposeViewController::setCanSendText(true);
    auto registration = std::make_shared<app::UserRegisterViewController>();
    host_.presentViewController(formSheet(registration), false);
    settle(1);
    bool written = write("registration.png", window_);
    host_.dismissViewControllerAnimated(false);
    settle(1);

    auto recovery = formSheet(std::make_shared<app::RetrievePasswordViewController>());
    host_.presentViewController(recovery, false);
    auto password = std::make_shared<app::InputPasswordViewController>();
    // Pushed over the recovery screen, which stays below it as the root, so the picture shows the
    // new-password screen inside the same sheet.
    recovery->pushViewController(password, false);
    settle(1);
    // Typed only after the pushed screen has had its turn to appear.
    password->passwordTxfield()->setText("Velora2026!");
    written = write("new-password.png", window_) && written;
    host_.dismissViewControllerAnimated(false);
    MFMessageComposeViewController::setCanSendText(false);
    settle(1);
    return written;
}

}  // namespace velora::screens
