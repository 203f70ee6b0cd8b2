#pragma once

#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Pictures redrawn upright, for posting pictures whose pixels are stored
// turned (a camera's). Main thread.
class UIImageRotate {
public:
    // The picture itself for orientation 0 (up) and for values outside 0-7;
    // otherwise a new upright picture of the same size.
    static UIImageRef rotateImage(const UIImageRef& image, int orientation);
};

}  // namespace velora::app
