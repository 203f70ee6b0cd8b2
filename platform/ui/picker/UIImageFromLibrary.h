#pragma once

#include "platform/stores/LibraryImage.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The photo library's pictures as images to show. Apart from UIImage so
// that the view toolkit does not stand on the photo library.
class UIImageFromLibrary {
public:
    // A picture of the photo library at the size it presents (a thumbnail
    // 150 points square, a full-screen picture fitted into the screen);
    // null when its bytes do not decode within the image limits.
    static UIImageRef image(const stores::LibraryImage& image);
};

}  // namespace velora::platform::ui
