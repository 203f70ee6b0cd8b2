#include "platform/ui/CALayer.h"

#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void CALayer::renderInContext(GraphicsContext& context) const {
    view_.layoutIfNeeded();
    const CGPoint origin = view_.bounds().origin;
    context.saveGState();
    context.translateCTM(-origin.x, -origin.y);
    ViewRenderer::drawContent(view_, context);
    context.restoreGState();
}

}  // namespace velora::platform::ui
