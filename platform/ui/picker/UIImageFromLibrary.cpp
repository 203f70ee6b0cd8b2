/*
 * Decodes a library picture and scales it to show at the width the library states, whatever its
 * pixel count.
 */
#include "platform/ui/picker/UIImageFromLibrary.h"

namespace velora::platform::ui {

UIImageRef UIImageFromLibrary::image(const stores::LibraryImage& image) {
    const auto pixels = image.decoded();
    if (!pixels || image.width() == 0) return nullptr;
    // 300 pixels for a width of 150 give scale 2.
    const double scale = static_cast<double>(pixels->pixelWidth()) / image.width();
    return std::make_shared<const UIImage>(pixels->withScale(scale));
}

}  // namespace velora::platform::ui
