#pragma once

#include "platform/ui/UIApplication.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The account screens turn only between the two landscape orientations.
inline bool isLandscapeOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

}  // namespace velora::app
