#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class AttachedPictureView;

// Hears a tap on the tool strip's picture thumbnail. Main thread.
class AttachedPictureViewDelegate {
public:
    virtual ~AttachedPictureViewDelegate() = default;
    virtual void AttachedPictureViewClicked(AttachedPictureView& view) = 0;
};

}  // namespace velora::app
