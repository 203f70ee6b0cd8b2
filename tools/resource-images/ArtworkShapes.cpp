/*
 * Two helpers that leave the context differently: the gradient fill restores its state, the
 * outline keeps its stroke colour and width set.
 */
#include "tools/resource-images/ArtworkShapes.h"

#include "platform/graphics/Gradient.h"

namespace velora::tools {

using namespace velora::platform::graphics;

void fillWithGradient(GraphicsContext& context, CGRect rect, double radius, Color top, Color bottom) {
    context.saveGState();
    context.addRoundedRect(rect, radius);
    // The clip would confine later drawing too, hence the saved state around it.
    context.clip();
    context.drawLinearGradient(Gradient({top, bottom}), {0, rect.origin.y}, {0, rect.origin.y + rect.size.height}, 0);
    context.restoreGState();
}

void outline(GraphicsContext& context, CGRect rect, double radius, Color color) {
    context.setStrokeColor(color);
    context.setLineWidth(1);
    // A stroke straddles its path, so the half-pixel inset fills whole edge pixels: width 10 runs
    // from 0.5 to 9.5.
    context.addRoundedRect({{rect.origin.x + 0.5, rect.origin.y + 0.5}, {rect.size.width - 1, rect.size.height - 1}},
                           radius);
    context.strokePath();
}

}  // namespace velora::tools
