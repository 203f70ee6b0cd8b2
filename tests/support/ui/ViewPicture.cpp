#include "tests/support/ui/ViewPicture.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/ViewRenderer.h"

namespace velora::testsupport {

Image ViewPicture::render(platform::ui::UIView& view) {
    auto bitmap = platform::graphics::BitmapContext::create(view.bounds().size);
    view.layer().renderInContext(bitmap->context());
    return *bitmap->image();
}

platform::ui::UIImageRef ViewPicture::drawContent(platform::ui::UIView& view) {
    using namespace platform::ui;
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, true, 1);
    ViewRenderer::drawContent(view, *UIGraphicsGetCurrentContext());
    UIImageRef picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return picture;
}

}  // namespace velora::testsupport
