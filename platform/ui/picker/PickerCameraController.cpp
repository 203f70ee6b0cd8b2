/*
 * Builds the camera screen in code: a black view the size of the screen with the crop bar along
 * its bottom edge. Of the bar's buttons only cancel is connected here, and it goes straight to the
 * picker.
 */
#include "platform/ui/picker/PickerCameraController.h"

#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

PickerCameraController::PickerCameraController(std::weak_ptr<UIImagePickerController> picker)
    : picker_(std::move(picker)) {}

void PickerCameraController::loadView() {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto camera = std::make_shared<PLCameraView>(screen);
    camera->setBackgroundColor(UIColor::blackColor());
    camera->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto bar = std::make_shared<PLCropOverlayBottomBar>(
        CGRect{{0, screen.size.height - PLCropOverlayBottomBar::kHeight},
               {screen.size.width, PLCropOverlayBottomBar::kHeight}});
    // The flexible top margin keeps the bar at the bottom with its height unchanged when the
    // camera view is resized.
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    // The action holds the picker weakly, so the button does not keep it alive, and a tap after it
    // is gone does nothing.
    std::weak_ptr<UIImagePickerController> picker = picker_;
    bar->cancelButton()->addTarget(picker, [picker](UIControl&) {
        if (auto shown = picker.lock()) shown->cancel();
    });
    camera->addSubview(bar);
    setView(camera);
}

}  // namespace velora::platform::ui
