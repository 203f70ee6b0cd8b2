#pragma once

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The camera's own view inside the camera picker: the preview area and, at
// its bottom, the crop bar (PLCropOverlayBottomBar). Applications find it by
// its class name in the picker's views to restyle the bar.
class PLCameraView : public UIView {
public:
    using UIView::UIView;
};

}  // namespace velora::platform::ui
