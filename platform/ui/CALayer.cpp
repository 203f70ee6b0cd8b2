#include "platform/ui/CALayer.h"

#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void CALayer::renderInContext(GraphicsContext& context) const {
    view_.layoutIfNeeded();
    ViewRenderer::drawContent(view_, context);
}

}  // namespace velora::platform::ui
