/*
 * Renders a view into a bitmap, encodes that as PNG and saves it, returning false as soon as a
 * step yields nothing.
 */
#include "tools/screens/ViewPng.h"

#include "platform/foundation/FileManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/ViewRenderer.h"

namespace velora::screens {

bool ViewPng::writePNG(UIView& view, const std::string& path) {
    auto bitmap = BitmapContext::create(view.bounds().size, true, kScale);
    if (!bitmap) return false;
    // Pending layout is settled first, so that the drawing shows subviews at their final frames.
    view.layoutIfNeeded();
    ViewRenderer::drawContent(view, bitmap->context());
    const auto picture = bitmap->image();
    const auto png = picture ? PngCodec::encode(*picture) : std::nullopt;
    return png && FileManager::defaultManager().writeAtomically(path, *png);
}

}  // namespace velora::screens
