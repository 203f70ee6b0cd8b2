#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class AttachedPictureCtrlView;

// Hears the preview's delete button. Main thread.
class AttachedPictureCtrlViewDelegate {
public:
    virtual ~AttachedPictureCtrlViewDelegate() = default;
    virtual void picCtrlViewDelBtnClicked(AttachedPictureCtrlView& view) = 0;
};

}  // namespace velora::app
