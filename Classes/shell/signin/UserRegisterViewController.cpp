/*
 * Connects the nib's registration sheet to two ways of registering: a prepared text message or a
 * web page opened outside the program. The outlets are bound through declareNibConnections, and
 * viewDidLoad then arranges them by whether the device can send texts. The message sheet, the
 * notices and the test for texting come from the base class.
 */
#include "Classes/shell/signin/UserRegisterViewController.h"

#include "Classes/uikit/OutsideAddress.h"
#include "Classes/session/signin/SignInSettings.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/shell/signin/AccountSheetBar.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

void UserRegisterViewController::declareNibConnections(NibConnections& connections) {
    SmsSheetViewController::declareNibConnections(connections);
    connections.outlet("smsRegisterBtn", smsRegisterBtn_);
    connections.outlet("webRegisterBtn", webRegisterBtn_);
    connections.outlet("registerBgView", registerBgView_);
    // The handlers hold the screen weakly, so a control that outlives it does nothing. The strings
    // below must match the nib's names exactly, colon included.
    const std::weak_ptr<UIViewController> weak = shared_from_this();
    auto act = [weak](void (UserRegisterViewController::*operation)()) {
        return [weak, operation](UIControl&) {
            if (auto self = std::static_pointer_cast<UserRegisterViewController>(weak.lock())) ((*self).*operation)();
        };
    };
    connections.action("showSMSPicker:", act(&UserRegisterViewController::showSMSPicker));
    connections.action("showWebRegister:", act(&UserRegisterViewController::showWebRegister));
}

void UserRegisterViewController::viewDidLoad() {
    SmsSheetViewController::viewDidLoad();
    AccountSheetBar::decorate(*this, kTitle, [this] { goToBack(); });
    // Hidden first, so the early return leaves the nib's own background and web button position
    // for devices without texting.
    smsRegisterBtn_->setHidden(true);
    if (!canComposeSms()) return;
    smsRegisterBtn_->setHidden(false);
    registerBgView_->setImage(UIImage::imageNamed("registerBg1.png"));
    webRegisterBtn_->setCenter(kWebButtonCentre);
}

void UserRegisterViewController::viewDidUnload() {
    // Dropping the outlets lets the controls of the unloaded view be freed.
    SmsSheetViewController::viewDidUnload();
    smsRegisterBtn_ = nullptr;
    webRegisterBtn_ = nullptr;
    registerBgView_ = nullptr;
}

void UserRegisterViewController::goToBack() { dismissViewControllerAnimated(true); }

void UserRegisterViewController::showWebRegister() {
    OutsideAddress::open(SignInSettings::shared().webRegisterAddress);
}

void UserRegisterViewController::showSMSPicker() {
    // The network is checked first, so an offline device that can't text gets the network alert
    // and not the texting notice.
    if (!UpDownloaderCommon::hasNetWork()) {
        showAlert();
    } else if (canComposeSms()) {
        displaySMSComposerSheet(kRegistrationText, SignInSettings::shared().customerServiceNumber);
    } else {
        getMaskView(kNoSmsNotice);
    }
}

}  // namespace velora::app
