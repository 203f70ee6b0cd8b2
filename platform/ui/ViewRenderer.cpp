/*
 * Paints the windows and modal views through a recursive walk of the view tree. drawScreen lays
 * out, clips to the area and hands each window to drawView, which places the view and calls
 * drawContent; that paints it and comes back to drawView for each subview. Bounds, place and alpha
 * come from the animations' presentation, so a frame can show a view halfway through a move.
 * drawView and drawContent bracket their changes with saveGState and restoreGState, so siblings
 * start from the same state.
 */
#include "platform/ui/ViewRenderer.h"

#include <algorithm>

#include "platform/ui/ModalViews.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// How dark the screen turns behind an alert or a sheet.
constexpr CGFloat kDimmingAlpha = 0.4;

// One slot shared by all drawing; an empty function means that views draw themselves.
ViewRenderer::OwnDrawingReplaced::Replacement& ownDrawingReplacement() {
    static ViewRenderer::OwnDrawingReplaced::Replacement replacement;
    return replacement;
}

}  // namespace

void ViewRenderer::drawScreen(GraphicsContext& context) { drawScreen(context, {UIScreen::mainScreen().bounds()}); }

void ViewRenderer::layoutScreen() {
    for (const auto& window : UIApplication::sharedApplication().windows()) window->layoutIfNeeded();
    for (const auto& view : ModalViews::shown()) view->layoutIfNeeded();
}

void ViewRenderer::drawScreen(GraphicsContext& context, const std::vector<CGRect>& area) {
    // Layout first: it may move what is to be drawn.
    layoutScreen();
    // Layout has run even for an empty area; with no rectangles there is nothing to clip to or
    // paint.
    if (area.empty()) return;
    const auto windows = UIApplication::sharedApplication().windows();
    const auto modal = ModalViews::shown();

    context.saveGState();
    context.beginPath();
    for (const CGRect& rect : area) context.addRect(rect);
    context.clip();
    context.setFillColor(Color::black());
    context.fillRect(UIScreen::mainScreen().bounds());
    // Windows above the alerts' level (the keyboard) stay undimmed over them.
    const auto firstAboveAlerts = std::find_if(windows.begin(), windows.end(), [](const auto& window) {
        return window->windowLevel() > UIWindowLevelAlert;
    });
    // The split relies on windows being ordered by level: whatever follows the first window above
    // the alerts is painted after them, whatever its own level.
    for (auto window = windows.begin(); window != firstAboveAlerts; ++window) drawView(**window, context);
    if (!modal.empty()) {
        context.setFillColor(Color::white(0, kDimmingAlpha));
        context.fillRect(UIScreen::mainScreen().bounds());
        for (const auto& view : modal) drawView(*view, context);
    }
    for (auto window = firstAboveAlerts; window != windows.end(); ++window) drawView(**window, context);
    context.restoreGState();
}

void ViewRenderer::drawView(UIView& view, GraphicsContext& context) {
    if (view.isHidden()) return;
    // The shown alpha decides, not the view's own: a view fading out may already hold alpha 0 and
    // must still be drawn until the animation gets there.
    const ViewPresentation shown = ViewAnimations::shared().presentation(view);
    if (shown.alpha <= 0) return;
    const CGRect bounds = shown.bounds;
    context.saveGState();
    context.translateCTM(shown.center.x, shown.center.y);
    if (!shown.transform.isIdentity()) context.concatCTM(shown.transform);
    // Puts the middle of the bounds on the centre. With centre (160, 300) and bounds at (0, 100)
    // sized 320 by 200, this moves by (-160, -200), so the bounds' corner lands at (0, 200).
    context.translateCTM(-(bounds.origin.x + bounds.size.width / 2), -(bounds.origin.y + bounds.size.height / 2));
    const bool translucent = shown.alpha < 1;
    // The view and its subviews are painted opaque into a group, then blended once; applying alpha
    // to each part would let overlapping parts show through one another.
    if (translucent) cairo_push_group(context.cairo());
    drawContent(view, context);
    if (translucent) {
        cairo_pop_group_to_source(context.cairo());
        cairo_paint_with_alpha(context.cairo(), shown.alpha);
    }
    context.restoreGState();
}

void ViewRenderer::drawContent(UIView& view, GraphicsContext& context) {
    const CALayer& layer = view.layer();
    const CGRect bounds = ViewAnimations::shared().presentation(view).bounds;
    // Outside what is being drawn only subviews that stick out may show.
    const bool inSight = CGRectIntersectsRect(context.clipBoundingBox(), CGRectOutset(bounds, kSpill, kSpill));
    // Clipped or childless, a view out of sight can show nothing. Otherwise only its subviews are
    // visited, without background, own drawing or border.
    if (!inSight && (layer.masksToBounds() || view.subviews().empty())) return;
    context.saveGState();
    if (!inSight) {
        drawSubviews(view, context);
        context.restoreGState();
        return;
    }
    // A view's patterns start at its own corner, as in its backing store.
    context.setPatternOrigin(bounds.origin);
    if (const auto& background = view.backgroundColor(); background && background->alpha() > 0) {
        context.setFillColor(background->CGColor());
        addLayerShape(context, bounds, layer.cornerRadius());
        context.fillPath();
    }
    // This clip holds for the picture, own drawing and subviews, and is lifted before the border
    // is drawn.
    if (layer.masksToBounds()) {
        addLayerShape(context, bounds, layer.cornerRadius());
        context.clip();
    }
    if (layer.contents()) context.drawImageInRect(layer.contents()->CGImage(), bounds);

    context.saveGState();
    // A view's own drawing stays within its bounds, as in its backing store.
    context.clipToRect(bounds);
    UIGraphicsPushContext(context);
    if (!ownDrawingReplacement() || !ownDrawingReplacement()(view, context)) view.drawRect(bounds);
    UIGraphicsPopContext();
    // Cairo's path is not part of the saved state, so a path left by drawRect would survive the
    // restore and leak into later drawing.
    context.beginPath();
    context.restoreGState();

    drawSubviews(view, context);
    context.restoreGState();
    drawBorder(view, context);
}

ViewRenderer::OwnDrawingReplaced::OwnDrawingReplaced(Replacement replacement) {
    ownDrawingReplacement() = std::move(replacement);
}

// Empties the slot instead of bringing back an earlier replacement, so two must not overlap.
ViewRenderer::OwnDrawingReplaced::~OwnDrawingReplaced() { ownDrawingReplacement() = nullptr; }

void ViewRenderer::drawSubviews(UIView& view, GraphicsContext& context) {
    // A copy: drawing may not change the tree, but a subview must outlive its turn.
    const auto subviews = view.subviews();
    for (const auto& subview : subviews) drawView(*subview, context);
}

void ViewRenderer::addLayerShape(GraphicsContext& context, CGRect rect, CGFloat cornerRadius) {
    context.beginPath();
    context.addRoundedRect(rect, cornerRadius);
}

void ViewRenderer::drawBorder(const UIView& view, GraphicsContext& context) {
    const CALayer& layer = view.layer();
    const CGFloat width = layer.borderWidth();
    if (width <= 0) return;
    const CGRect bounds = ViewAnimations::shared().presentation(view).bounds;
    // The border lies inside the bounds, as the platform's does.
    const CGRect inset{{bounds.origin.x + width / 2, bounds.origin.y + width / 2},
                       {bounds.size.width - width, bounds.size.height - width}};
    context.saveGState();
    context.setStrokeColor(layer.borderColor().CGColor());
    context.setLineWidth(width);
    // The stroke straddles its path, hence half the width off the radius too: width 4 and radius
    // 10 give a path 2 points in with radius 8, whose outer edge follows the layer's corner.
    addLayerShape(context, inset, std::max<CGFloat>(0, layer.cornerRadius() - width / 2));
    context.strokePath();
    context.restoreGState();
}

}  // namespace velora::platform::ui
