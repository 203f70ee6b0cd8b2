/*
 * Offers two ways to recover a password and hides the one the device cannot perform. The interface
 * file's connections fill the outlets and route taps to the operations, and viewDidLoad then
 * arranges the buttons by whether a text message can be composed. The web way opens an address
 * from the sign-in settings; the message way pushes another screen on the same navigation
 * controller.
 */
#include "Classes/shell/signin/RetrievePasswordViewController.h"

#include "Classes/uikit/OutsideAddress.h"
#include "Classes/shell/signin/LandscapeOrientation.h"
#include "Classes/session/signin/SignInSettings.h"
#include "Classes/shell/signin/AccountSheetBar.h"
#include "Classes/shell/signin/InputPasswordViewController.h"
#include "Classes/shell/signin/SmsSheetViewController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

void RetrievePasswordViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    // The outlet and action names are looked up as strings, so they must match those in the
    // interface file, including the colon that ends an action's name.
    connections.outlet("smsRetrieveBtn", smsRetrieveBtn_);
    connections.outlet("webRetrieveBtn", webRetrieveBtn_);
    connections.outlet("retrieveBgView", retrieveBgView_);
    const std::weak_ptr<UIViewController> weak = shared_from_this();
    // Turns a member function into a tap handler that holds the controller weakly: a tap after the
    // controller has gone does nothing.
    auto act = [weak](void (RetrievePasswordViewController::*operation)()) {
        return [weak, operation](UIControl&) {
            if (auto self = std::static_pointer_cast<RetrievePasswordViewController>(weak.lock())) {
                ((*self).*operation)();
            }
        };
    };
    connections.action("inputNewPassword:", act(&RetrievePasswordViewController::inputNewPassword));
    connections.action("showWebRegister:", act(&RetrievePasswordViewController::showWebRegister));
}

void RetrievePasswordViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    AccountSheetBar::decorate(*this, kTitle, [this] { goToBack(); });
    // The outlets are used without a null test, so they must be connected before this runs. The
    // message button starts hidden and appears only when the device can send; the background
    // picture and the web button's place change along with it.
    smsRetrieveBtn_->setHidden(true);
    if (!SmsSheetViewController::canComposeSms()) return;
    smsRetrieveBtn_->setHidden(false);
    retrieveBgView_->setImage(UIImage::imageNamed("findPasswordBg1.png"));
    webRetrieveBtn_->setCenter(kWebButtonCentre);
}

void RetrievePasswordViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // Letting go of the outlets frees the unloaded views; the accessors return null until the view
    // is loaded again.
    smsRetrieveBtn_ = nullptr;
    webRetrieveBtn_ = nullptr;
    retrieveBgView_ = nullptr;
}

bool RetrievePasswordViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return isLandscapeOrientation(orientation);
}

void RetrievePasswordViewController::goToBack() { dismissViewControllerAnimated(true); }

void RetrievePasswordViewController::showWebRegister() {
    OutsideAddress::open(SignInSettings::shared().webRecoveryAddress);
}

void RetrievePasswordViewController::inputNewPassword() {
    // Without a navigation controller there is nowhere to push the screen, and the tap does
    // nothing.
    if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<InputPasswordViewController>(), true);
    }
}

}  // namespace velora::app
