/*
 * Turns the four buttons of an upload menu into notifications. When the nib connects, each action
 * name is tied to a member function, and each of those posts one notification. The controller
 * neither picks nor uploads anything itself; the work is left to whoever observes.
 */
#include "Classes/photos/picker/TakePhotoUploadViewController.h"

#include "platform/foundation/NotificationCenter.h"

namespace velora::app {

TakePhotoUploadViewController::TakePhotoUploadViewController() : UIViewController(std::string(kNibName)) {}

void TakePhotoUploadViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    // Weak, so the button handlers do not keep the menu alive, and a press after it is gone does
    // nothing. The menu must be owned by a shared_ptr, or this stays empty and the buttons have no
    // effect.
    const std::weak_ptr<UIViewController> weak = weak_from_this();
    const auto action = [weak](void (TakePhotoUploadViewController::*pressed)()) {
        return [weak, pressed](UIControl&) {
            // The static cast is valid because the pointer was taken from this very object.
            if (auto menu = std::static_pointer_cast<TakePhotoUploadViewController>(weak.lock())) ((*menu).*pressed)();
        };
    };
    // The strings must match the action names in the nib exactly, including the colon.
    connections.action("takePhotoUploadPressed:", action(&TakePhotoUploadViewController::takePhotoUploadPressed));
    connections.action("uploadExistPhotoPressed:", action(&TakePhotoUploadViewController::uploadExistPhotoPressed));
    connections.action("uploadExistVideoPressed:", action(&TakePhotoUploadViewController::uploadExistVideoPressed));
    connections.action("cancelUploadPressed:", action(&TakePhotoUploadViewController::cancelUploadPressed));
}

bool TakePhotoUploadViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    // Landscape only, either way round.
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void TakePhotoUploadViewController::takePhotoUploadPressed() {
    NotificationCenter::defaultCenter().post(kTakePhotoUploadNotification);
}

void TakePhotoUploadViewController::uploadExistPhotoPressed() {
    NotificationCenter::defaultCenter().post(kUploadExistPhotoNotification);
}

void TakePhotoUploadViewController::uploadExistVideoPressed() {
    NotificationCenter::defaultCenter().post(kUploadExistVideoNotification);
}

// Only announces the cancel; the menu does not dismiss itself here.
void TakePhotoUploadViewController::cancelUploadPressed() {
    NotificationCenter::defaultCenter().post(kTakePhotoUploadCancelNotification);
}

}  // namespace velora::app
