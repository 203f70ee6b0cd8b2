#include "platform/ui/ViewRenderer.h"

#include <algorithm>

#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// How dark the screen turns behind an alert or a sheet.
constexpr CGFloat kDimmingAlpha = 0.4;

}  // namespace

void ViewRenderer::drawScreen(GraphicsContext& context) {
    const auto windows = UIApplication::sharedApplication().windows();
    // Windows above the alerts' level (the keyboard) stay undimmed over them.
    auto firstAboveAlerts = std::find_if(windows.begin(), windows.end(), [](const auto& window) {
        return window->windowLevel() > UIWindowLevelAlert;
    });
    auto drawWindows = [&](auto from, auto to) {
        for (auto window = from; window != to; ++window) {
            (*window)->layoutIfNeeded();
            drawView(**window, context);
        }
    };
    drawWindows(windows.begin(), firstAboveAlerts);
    std::vector<std::shared_ptr<UIView>> modal;
    for (const auto& alert : UIAlertView::visibleAlerts()) modal.push_back(alert);
    for (const auto& sheet : UIActionSheet::visibleSheets()) modal.push_back(sheet);
    if (!modal.empty()) {
        context.saveGState();
        context.setFillColor(Color::white(0, kDimmingAlpha));
        context.fillRect(UIScreen::mainScreen().bounds());
        context.restoreGState();
        for (const auto& view : modal) {
            view->layoutIfNeeded();
            drawView(*view, context);
        }
    }
    drawWindows(firstAboveAlerts, windows.end());
}

void ViewRenderer::drawView(UIView& view, GraphicsContext& context) {
    if (view.isHidden() || view.alpha() <= 0) return;
    const CGRect bounds = view.bounds();
    const CGPoint center = view.center();
    context.saveGState();
    context.translateCTM(center.x, center.y);
    if (!view.transform().isIdentity()) context.concatCTM(view.transform());
    context.translateCTM(-(bounds.origin.x + bounds.size.width / 2), -(bounds.origin.y + bounds.size.height / 2));
    const bool translucent = view.alpha() < 1;
    if (translucent) cairo_push_group(context.cairo());
    drawContent(view, context);
    if (translucent) {
        cairo_pop_group_to_source(context.cairo());
        cairo_paint_with_alpha(context.cairo(), view.alpha());
    }
    context.restoreGState();
}

void ViewRenderer::drawContent(UIView& view, GraphicsContext& context) {
    const CALayer& layer = view.layer();
    const CGRect bounds = view.bounds();
    context.saveGState();
    if (const auto& background = view.backgroundColor(); background && background->alpha() > 0) {
        context.setFillColor(background->CGColor());
        addLayerShape(context, bounds, layer.cornerRadius());
        context.fillPath();
    }
    if (layer.masksToBounds()) {
        addLayerShape(context, bounds, layer.cornerRadius());
        context.clip();
    }
    if (layer.contents()) context.drawImageInRect(layer.contents()->CGImage(), bounds);

    context.saveGState();
    UIGraphicsPushContext(context);
    view.drawRect(bounds);
    UIGraphicsPopContext();
    context.beginPath();
    context.restoreGState();

    // A copy: drawing may not change the tree, but a subview must outlive its turn.
    const auto subviews = view.subviews();
    for (const auto& subview : subviews) drawView(*subview, context);
    context.restoreGState();
    drawBorder(view, context);
}

void ViewRenderer::addLayerShape(GraphicsContext& context, CGRect rect, CGFloat cornerRadius) {
    context.beginPath();
    context.addRoundedRect(rect, cornerRadius);
}

void ViewRenderer::drawBorder(const UIView& view, GraphicsContext& context) {
    const CALayer& layer = view.layer();
    const CGFloat width = layer.borderWidth();
    if (width <= 0) return;
    const CGRect bounds = view.bounds();
    // The border lies inside the bounds, as the platform's does.
    const CGRect inset{{bounds.origin.x + width / 2, bounds.origin.y + width / 2},
                       {bounds.size.width - width, bounds.size.height - width}};
    context.saveGState();
    context.setStrokeColor(layer.borderColor().CGColor());
    context.setLineWidth(width);
    addLayerShape(context, inset, std::max<CGFloat>(0, layer.cornerRadius() - width / 2));
    context.strokePath();
    context.restoreGState();
}

}  // namespace velora::platform::ui
