/*
 * Draws the screen into a bitmap and, on request, encodes that picture and stores it as a file. A
 * step that fails ends the chain with an empty or false result.
 */
#include "platform/ui/ScreenSnapshot.h"

#include "platform/foundation/FileManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::optional<Image> ScreenSnapshot::image() {
    const UIScreen& screen = UIScreen::mainScreen();
    auto bitmap = BitmapContext::create(screen.bounds().size, true, screen.scale());
    if (!bitmap) return std::nullopt;
    ViewRenderer::drawScreen(bitmap->context());
    return bitmap->image();
}

bool ScreenSnapshot::writePNG(const std::string& path) {
    const std::optional<Image> picture = image();
    if (!picture) return false;
    const std::optional<Bytes> png = PngCodec::encode(*picture);
    // A failed encoding stops here, before the file at path is touched.
    return png && FileManager::defaultManager().writeAtomically(path, *png);
}

}  // namespace velora::platform::ui
