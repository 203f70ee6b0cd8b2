/*
 * Shows a section title in a label and, for plain tables, paints the strip behind it. The
 * constructor fixes the label's look from the two flags, and layoutSubviews places it again for
 * the current size.
 */
#include "platform/ui/tables/TableSectionTitleView.h"

#include "platform/ui/UIGraphics.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kPlainMargin = 12;
// From a grouped section's box to its title.
constexpr CGFloat kGroupedTitleIndent = 10;
constexpr CGFloat kGroupedTitleGap = 6;

}  // namespace

TableSectionTitleView::TableSectionTitleView(const std::string& title, bool grouped, bool header)
    : label_(std::make_shared<UILabel>()), grouped_(grouped), header_(header) {
    // Touches pass through to what lies beneath, so a title does not block them.
    setUserInteractionEnabled(false);
    label_->setText(title);
    label_->setBackgroundColor(UIColor::clearColor());
    if (grouped) {
        label_->setFont(header ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(15));
        label_->setTextColor(UIColor::colorWithRed(0.3, 0.34, 0.42, 1));
        label_->setShadowColor(UIColor::whiteColor());
        label_->setShadowOffset({0, 1});
        label_->setTextAlignment(header ? UITextAlignment::Left : UITextAlignment::Center);
    } else {
        // Sized so the pinned font's line fits the 22-point strip.
        label_->setFont(UIFont::boldSystemFontOfSize(16));
        label_->setTextColor(UIColor::whiteColor());
        label_->setShadowColor(UIColor::colorWithWhite(0, 0.35));
        label_->setShadowOffset({0, 1});
    }
    addSubview(label_);
}

void TableSectionTitleView::layoutSubviews() {
    const CGSize size = bounds().size;
    if (!grouped_) {
        label_->setFrame({{kPlainMargin, 0}, {std::max<CGFloat>(0, size.width - 2 * kPlainMargin), size.height}});
        return;
    }
    // The indent is taken off both sides: in a table 320 wide it is 10 + 10 = 20, which leaves 280
    // for the label.
    const CGFloat indent = UITableView::groupedInset(size.width) + kGroupedTitleIndent;
    const CGFloat line = label_->font().lineHeight();
    // A header's title hangs from the bottom edge, near its rows, and a footer's from the top.
    // With height 40 and a line of 20, a header's title starts at 40 - 6 - 20 = 14 and a footer's
    // at 6.
    const CGFloat top = header_ ? size.height - kGroupedTitleGap - line : kGroupedTitleGap;
    label_->setFrame({{indent, std::max<CGFloat>(0, top)}, {std::max<CGFloat>(0, size.width - 2 * indent), line}});
}

void TableSectionTitleView::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    // A grouped title paints nothing of its own, so the table's background stays visible around
    // it.
    if (grouped_ || !context) return;
    const CGRect bounds = this->bounds();
    context->saveGState();
    // Deep enough for its white title.
    context->drawLinearGradient(Gradient({Color::rgb(0.4, 0.46, 0.53), Color::rgb(0.5, 0.55, 0.6)}),
                                bounds.origin, {bounds.origin.x, CGRectGetMaxY(bounds)}, 0);
    // One-point lines along the top and the bottom, each darker than the gradient at its edge, set
    // the strip off from the rows. They go on after the gradient, which would cover them
    // otherwise.
    context->setFillColor(Color::rgb(0.32, 0.37, 0.43));
    context->fillRect({bounds.origin, {bounds.size.width, 1}});
    context->setFillColor(Color::rgb(0.42, 0.47, 0.52));
    context->fillRect({{bounds.origin.x, CGRectGetMaxY(bounds) - 1}, {bounds.size.width, 1}});
    context->restoreGState();
}

}  // namespace velora::platform::ui
