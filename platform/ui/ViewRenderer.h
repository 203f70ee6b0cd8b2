#pragma once

#include <functional>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Draws views with the graphics layer, as the platform composes its layers:
// for each view its background (rounded by the layer's corner radius), its
// layer's picture, its own drawing (drawRect, with the context pushed as the
// current one, clipped to its bounds), its subviews back to front and last its border; clipped to
// its bounds when it clips, its alpha applied to the whole of it. Hidden and
// fully transparent views draw nothing. Layout asked for runs first. Place,
// bounds, transform and alpha are drawn as they show at the clock's time,
// along the animations that move them (ViewAnimations::presentation).
//
// The context's user space must be in points. Main thread only, as views are.
class ViewRenderer {
public:
    // How far a view's drawing may reach out of its bounds (antialiased
    // edges, text shadows).
    static constexpr CGFloat kSpill = 2;

    // The screen in its coordinates: the shown windows back to front, then,
    // over a dimmed screen, the shown alerts and action sheets; black where
    // nothing covers it.
    static void drawScreen(GraphicsContext& context);
    // Runs the layout asked for on the screen: the windows', then the shown
    // alerts' and sheets'.
    static void layoutScreen();
    // The same within `area` (rectangles in the screen's coordinates) only,
    // the context left as it was elsewhere; views out of it are not drawn.
    static void drawScreen(GraphicsContext& context, const std::vector<CGRect>& area);
    // A view in its superview's coordinates: at its centre, turned by its
    // transform, with its alpha.
    static void drawView(UIView& view, GraphicsContext& context);
    // A view's content and subviews in its own coordinates, without its
    // place, transform, alpha or hidden flag.
    static void drawContent(UIView& view, GraphicsContext& context);

    // While one lives, each view's own drawing (drawRect) goes through its
    // replacement, which returns whether it took that drawing over: left
    // it out (what lies under a label's text, say) or painted it its own
    // way, in the context as drawRect would have it. Their background,
    // layer picture, subviews and border still show. One at a time.
    class OwnDrawingReplaced {
    public:
        using Replacement = std::function<bool(UIView& view, GraphicsContext& context)>;
        explicit OwnDrawingReplaced(Replacement replacement);
        ~OwnDrawingReplaced();
        OwnDrawingReplaced(const OwnDrawingReplaced&) = delete;
        OwnDrawingReplaced& operator=(const OwnDrawingReplaced&) = delete;
    };

private:
    static void drawSubviews(UIView& view, GraphicsContext& context);
    static void addLayerShape(GraphicsContext& context, CGRect rect, CGFloat cornerRadius);
    static void drawBorder(const UIView& view, GraphicsContext& context);
};

}  // namespace velora::platform::ui
