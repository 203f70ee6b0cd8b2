#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A view drawn on its own (its layer, as the renderer composes it) into a
// transparent picture of its bounds' size at scale 1, for sampling pixels.
class ViewPicture {
public:
    static Image render(platform::ui::UIView& view);
    // The view's content as its own drawing makes it (a web view's page),
    // into an opaque picture of its bounds' size at scale 1.
    static platform::ui::UIImageRef drawContent(platform::ui::UIView& view);
};

}  // namespace velora::testsupport
