/*
 * Draws a view's layer into a new bitmap the size of its bounds and returns the picture.
 */
#include "tests/support/ViewPicture.h"

#include "platform/graphics/BitmapContext.h"

namespace velora::testsupport {

Image ViewPicture::render(platform::ui::UIView& view) {
    auto bitmap = platform::graphics::BitmapContext::create(view.bounds().size);
    view.layer().renderInContext(bitmap->context());
    return *bitmap->image();
}

}  // namespace velora::testsupport
