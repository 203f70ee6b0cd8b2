/*
 * Paints the round control that an editing row shows at its left, working from the centre of its
 * bounds outwards. The kind picks the colours and the mark, and the selected state matters just
 * for the multi-selection kind.
 */
#include "platform/ui/tables/CellEditingControl.h"

#include <algorithm>

#include "platform/ui/CellAppearance.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kDiscRadius = 11;
constexpr CGFloat kBarHalfLength = 6;
constexpr CGFloat kBarHalfThickness = 1.5;

}  // namespace

CellEditingControl::CellEditingControl(Kind kind) : kind_(kind) {}

void CellEditingControl::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    const CGPoint center{CGRectGetMidX(bounds), CGRectGetMidY(bounds)};
    // The disc shrinks in small bounds and leaves one point for the white rim: bounds of 20 by 20
    // give 20 / 2 - 1 = 9 instead of 11.
    const CGFloat radius = std::min(kDiscRadius, std::min(bounds.size.width, bounds.size.height) / 2 - 1);
    const CGRect disc{{center.x - radius, center.y - radius}, {2 * radius, 2 * radius}};
    if (kind_ == Kind::MultiSelect && !isSelected()) {
        ControlAppearance::strokeRoundedRect(*context, disc, radius, Color::white(0.6), 1.5);
        return;
    }
    const bool insert = kind_ == Kind::Insert;
    // A white circle one point larger lies under the disc and shows as its rim, so it has to be
    // painted first.
    ControlAppearance::fillCircle(*context, center, radius + 1, Color::white(1));
    ControlAppearance::fillRoundedRectGradient(*context, disc, radius,
                                               insert ? Color::rgb(0.4, 0.8, 0.35) : Color::rgb(0.95, 0.35, 0.3),
                                               insert ? Color::rgb(0.15, 0.6, 0.1) : Color::rgb(0.8, 0.1, 0.1));
    // Passing true asks for the highlighted form of the tick, which is white and stands out on the
    // red disc.
    if (kind_ == Kind::MultiSelect) return CellAppearance::drawCheckmark(*context, disc, true);
    const auto bar = [&](CGFloat halfWidth, CGFloat halfHeight) {
        context->saveGState();
        context->setFillColor(Color::white(1));
        context->fillRect({{center.x - halfWidth, center.y - halfHeight}, {2 * halfWidth, 2 * halfHeight}});
        context->restoreGState();
    };
    bar(kBarHalfLength, kBarHalfThickness);
    // The same bar with its half sizes swapped crosses the first one and turns the minus into a
    // plus.
    if (insert) bar(kBarHalfThickness, kBarHalfLength);
}

}  // namespace velora::platform::ui
