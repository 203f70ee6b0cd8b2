/*
 * Draws a cell's checkmark or disclosure arrow through CellAppearance, and labels it for
 * accessibility by its kind.
 */
#include "platform/ui/tables/CellAccessoryMark.h"

#include "platform/ui/CellAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

CellAccessoryMark::CellAccessoryMark(CGRect frame, Kind kind) : UIImageView(frame), kind_(kind) {
    setAccessibilityLabel(kind == Kind::Checkmark ? "checkmark" : "disclosure indicator");
}

void CellAccessoryMark::drawRect(CGRect rect) {
    // A picture set on the view takes precedence, and the base class draws it. The drawn glyph is
    // the fallback for a view without one.
    if (currentImage()) return UIImageView::drawRect(rect);
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    if (kind_ == Kind::Checkmark) {
        CellAppearance::drawCheckmark(*context, bounds(), isHighlighted());
    } else {
        CellAppearance::drawDisclosureIndicator(*context, bounds(), isHighlighted());
    }
}

}  // namespace velora::platform::ui
