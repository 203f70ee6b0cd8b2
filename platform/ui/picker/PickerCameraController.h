#pragma once

#include <memory>

#include "platform/ui/picker/PLCameraView.h"
#include "platform/ui/picker/PLCropOverlayBottomBar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIImagePickerController;

// The camera picker's screen: a PLCameraView over the whole screen with the
// crop bar at its bottom. This machine has no camera; the picture a test
// gives the picker stands for the capture, so the preview stays dark and the
// shutter takes nothing. Cancel cancels the picker. Main thread only.
class PickerCameraController : public UIViewController {
public:
    explicit PickerCameraController(std::weak_ptr<UIImagePickerController> picker);

    void loadView() override;

private:
    std::weak_ptr<UIImagePickerController> picker_;
};

}  // namespace velora::platform::ui
