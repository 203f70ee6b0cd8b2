/*
 * Builds one table row from its subviews, divides the row's width among them and draws the fill
 * and separator beneath. Setters store their value and at once rebuild or recolour the subviews it
 * affects; position changes wait for layoutSubviews, requested through setNeedsLayout. The cell
 * finds its table through its superview whenever it needs it and only reports taps there, so
 * selection, editing and deletion are decided by the table. A cell outside a table still lays out
 * and draws, as a plain row without a separator, and its taps do nothing.
 */
#include "platform/ui/tables/UITableViewCell.h"

#include "platform/ui/tables/CellAccessoryMark.h"
#include "platform/ui/CellAppearance.h"
#include "platform/ui/tables/CellEditingControl.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// A fixed column, so the texts of Value2 rows start at the same x whatever their details say.
constexpr CGFloat kValue2DetailWidth = 67;
constexpr CGFloat kControlSize = 30;
constexpr CGFloat kDeleteButtonRadius = 6;

// The clear background lets the fill or selection drawn by drawRect show through; the white
// highlighted colour takes effect when refreshSelectionLook marks the row.
std::shared_ptr<UILabel> makeLabel(UIFont font, UIColor color) {
    auto label = std::make_shared<UILabel>();
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(UIColor::clearColor());
    label->setHighlightedTextColor(UIColor::whiteColor());
    return label;
}

UIColor detailBlue() { return UIColor::colorWithRed(0.22, 0.33, 0.53, 1); }

// The line under a row of `table`, if its rows have one.
std::optional<Color> separatorOf(const UITableView* table) {
    // A cell outside a table gets no line. Otherwise the table's own colour wins, and the default
    // depends on its style.
    if (!table || table->separatorStyle() == UITableViewCellSeparatorStyle::None) return std::nullopt;
    const bool grouped = table->style() == UITableViewStyle::Grouped;
    return table->separatorColor()
        .value_or(grouped ? CellAppearance::groupedSeparatorColor() : CellAppearance::plainSeparatorColor())
        .CGColor();
}

// Which part of its section's box a row of a grouped table draws.
CellAppearance::BoxPart boxPartOf(const UITableView& table, const UITableViewCell& cell) {
    using BoxPart = CellAppearance::BoxPart;
    // The position comes from the table, not the cell, and a cell the table does not know draws as
    // a complete box. In a section of three rows, row 0 is Top, 1 Middle and 2 Bottom. A lone row
    // is both first and last, so that case must be tested before the others.
    const std::optional<NSIndexPath> path = table.indexPathForCell(cell);
    if (!path) return BoxPart::Single;
    const bool first = path->row() == 0;
    const bool last = path->row() == table.numberOfRowsInSection(path->section()) - 1;
    if (first && last) return BoxPart::Single;
    if (first) return BoxPart::Top;
    return last ? BoxPart::Bottom : BoxPart::Middle;
}

}  // namespace

// Starts at a provisional 320-point width. The Default style returns before a detail label is
// made, so detailTextLabel_ stays null for it and code shared by all styles must test it.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRect{{}, {320, kDefaultHeight}}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<UIView>(bounds())) {
    contentView_->setBackgroundColor(UIColor::clearColor());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    const bool subtitle = style == UITableViewCellStyle::Subtitle;
    textLabel_ = makeLabel(UIFont::boldSystemFontOfSize(subtitle ? 18 : 20), UIColor::blackColor());
    contentView_->addSubview(textLabel_);
    if (style == UITableViewCellStyle::Default) return;
    const UIColor detailColor = style == UITableViewCellStyle::Subtitle ? UIColor::grayColor() : detailBlue();
    detailTextLabel_ = makeLabel(UIFont::systemFontOfSize(style == UITableViewCellStyle::Value2 ? 12 : 17), detailColor);
    if (style == UITableViewCellStyle::Value2) detailTextLabel_->setTextAlignment(UITextAlignment::Right);
    if (style == UITableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(UITextAlignment::Right);
    contentView_->addSubview(detailTextLabel_);
}

// An empty frame keeps the provisional size. One positive dimension is enough for the frame to be
// applied whole, so a frame with only a width also sets a height of zero.
UITableViewCell::UITableViewCell(CGRect frame) : UITableViewCell(UITableViewCellStyle::Default, "") {
    if (frame.size.width > 0 || frame.size.height > 0) setFrame(frame);
}

// Made on first request, so asking for it is enough to add the view. It takes no room until it has
// an image; see layoutLabels.
std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

// Null unless the direct superview is a table, so each caller tests it. The pointer is not owned
// and is looked up afresh rather than stored, as a cell can leave its table.
UITableView* UITableViewCell::table() const { return dynamic_cast<UITableView*>(superview().get()); }

// --- Accessories and backgrounds

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    accessoryType_ = type;
    refreshAccessory();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    accessoryView_ = std::move(view);
    refreshAccessory();
}

// Rebuilds the accessory from scratch. A caller's own view wins over the type, and its taps are
// not wired to the table here. accessoryButton_ is set only while the detail button is the
// accessory shown.
void UITableViewCell::refreshAccessory() {
    if (shownAccessory_) shownAccessory_->removeFromSuperview();
    shownAccessory_.reset();
    accessoryButton_.reset();
    if (accessoryView_) {
        shownAccessory_ = accessoryView_;
    } else if (accessoryType_ == UITableViewCellAccessoryType::DetailDisclosureButton) {
        accessoryButton_ = UIButton::buttonWithType(UIButtonType::DetailDisclosure);
        accessoryButton_->setBounds({{}, {kControlSize, kControlSize}});
        accessoryButton_->setAccessibilityLabel("detail disclosure");
        // The weak reference keeps the button from owning the cell that owns it. It needs a cell
        // already held by a shared_ptr; otherwise weak_from_this is empty.
        accessoryButton_->addTarget(weak_from_this(), [this](UIControl&) {
            if (UITableView* owner = table()) owner->accessoryButtonTapped(*this);
        });
        shownAccessory_ = accessoryButton_;
    } else if (accessoryType_ != UITableViewCellAccessoryType::None) {
        shownAccessory_ = std::make_shared<CellAccessoryMark>(
            CGRect{{}, {kAccessoryWidth, kAccessoryWidth}},
            accessoryType_ == UITableViewCellAccessoryType::Checkmark ? CellAccessoryMark::Kind::Checkmark
                                                                      : CellAccessoryMark::Kind::DisclosureIndicator);
    }
    if (shownAccessory_) addSubview(shownAccessory_);
    // A newly made mark knows nothing of the row's state, so a row already selected must pass its
    // highlight on.
    refreshSelectionLook();
    setNeedsLayout();
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 lies below everything, including a selected background that is already showing.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    refreshSelectionLook();
    setNeedsLayout();
}

// The view is only stored here; refreshSelectionLook adds it to the cell while the row looks
// selected and removes it afterwards.
void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    refreshSelectionLook();
    setNeedsLayout();
}

// --- State

void UITableViewCell::setSelected(bool selected, bool /*animated*/) {
    // Kept apart from highlighted_, so the end of a touch does not clear the look of a selected
    // row.
    selected_ = selected;
    refreshSelectionLook();
}

void UITableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
    highlighted_ = highlighted;
    refreshSelectionLook();
}

// Selection style None hides the look only: selected_ keeps its value and still drives the
// multi-selection mark.
bool UITableViewCell::showsSelection() const {
    return (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyle::None;
}

// Brings every subview in line with the current state. It can be called repeatedly, and must be
// after a change of state or of a subview that shows it.
void UITableViewCell::refreshSelectionLook() {
    const bool marked = showsSelection();
    for (const auto& label : {textLabel_, detailTextLabel_}) {
        if (label) label->setHighlighted(marked);
    }
    if (imageView_) imageView_->setHighlighted(marked);
    if (auto mark = std::dynamic_pointer_cast<CellAccessoryMark>(shownAccessory_)) mark->setHighlighted(marked);
    if (selectedBackgroundView_) {
        // The superview test avoids inserting the view again on each refresh. It goes just above
        // the normal background, or to the very bottom without one, so the content stays on top.
        if (marked && selectedBackgroundView_->superview().get() != this) {
            if (backgroundView_) {
                insertSubviewAboveSubview(selectedBackgroundView_, backgroundView_);
            } else {
                insertSubviewAtIndex(selectedBackgroundView_, 0);
            }
        } else if (!marked) {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    // Follows selected_ rather than the general look, so a finger merely resting on the row does
    // not tick the mark.
    if (editingControl_ && editingStyle_ == UITableViewCellEditingStyleMultiSelect) {
        editingControl_->setSelected(selected_);
    }
}

void UITableViewCell::setEditing(bool editing, bool /*animated*/) {
    editing_ = editing;
    // Only leaving editing mode removes the button; entering it keeps one that is already showing.
    if (!editing) hideDeleteConfirmation();
    refreshEditingControl();
}

void UITableViewCell::setEditingStyle(UITableViewCellEditingStyle style) {
    editingStyle_ = style;
    refreshEditingControl();
}

// The control's kind is fixed when it is made, so a change of mode or style replaces it. Layout is
// requested before the early return because removing a control also gives its width back to the
// content.
void UITableViewCell::refreshEditingControl() {
    if (editingControl_) editingControl_->removeFromSuperview();
    editingControl_.reset();
    setNeedsLayout();
    if (!editing_ || editingStyle_ == UITableViewCellEditingStyleNone) return;
    using Kind = CellEditingControl::Kind;
    // None has already returned, so whatever is neither MultiSelect nor Delete becomes an insert
    // control.
    const Kind kind = editingStyle_ == UITableViewCellEditingStyleMultiSelect ? Kind::MultiSelect
                      : editingStyle_ == UITableViewCellEditingStyleDelete    ? Kind::Delete
                                                                              : Kind::Insert;
    editingControl_ = std::make_shared<CellEditingControl>(kind);
    editingControl_->setBounds({{}, {kControlSize, kControlSize}});
    if (kind == Kind::MultiSelect) {
        // The mark shows the selection; a tap on it selects the row.
        editingControl_->setAccessibilityLabel("selection mark");
        // With its own touches off, the mark leaves the tap to the cell, which reports it through
        // cellTapped.
        editingControl_->setUserInteractionEnabled(false);
        editingControl_->setSelected(selected_);
    } else {
        const bool deletes = kind == Kind::Delete;
        editingControl_->setAccessibilityLabel(deletes ? "delete control" : "insert control");
        editingControl_->addTarget(weak_from_this(), [this, deletes](UIControl&) {
            if (UITableView* owner = table()) owner->editingControlTapped(*this, deletes);
        });
    }
    addSubview(editingControl_);
}

// Removes an earlier button first, so there is at most one and a second call replaces its title. A
// tap is only reported to the table; the cell does not take the button away itself.
void UITableViewCell::showDeleteConfirmation(const std::string& title) {
    hideDeleteConfirmation();
    deleteButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    deleteButton_->setTitle(title);
    deleteButton_->setBackgroundColor(UIColor::redColor());
    deleteButton_->layer().setCornerRadius(kDeleteButtonRadius);
    deleteButton_->setBounds({{}, {kDeleteButtonWidth, kControlSize}});
    deleteButton_->addTarget(weak_from_this(), [this](UIControl&) {
        if (UITableView* owner = table()) owner->deleteConfirmationTapped(*this);
    });
    addSubview(deleteButton_);
    setNeedsLayout();
}

void UITableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    setNeedsLayout();
}

// --- Layout

CGFloat UITableViewCell::groupedInset() const {
    // Measured from the table's width, not the cell's. Layout and drawing both use it, which keeps
    // the content inside the drawn box; zero lets plain rows share the same code.
    UITableView* owner = table();
    if (!owner || owner->style() != UITableViewStyle::Grouped) return 0;
    return UITableView::groupedInset(owner->bounds().size.width);
}

// Moves the edges left and right inwards as each control claims its width, then gives the content
// what remains. Controls are centred vertically: in a 44-point row, a 30-point control starts at y
// = 7.
void UITableViewCell::layoutSubviews() {
    const CGRect bounds = this->bounds();
    const CGFloat inset = groupedInset();
    for (const auto& background : {backgroundView_, selectedBackgroundView_}) {
        if (background) background->setFrame(UIEdgeInsetsInsetRect(bounds, {0, inset, 0, inset}));
    }
    CGFloat left = inset;
    CGFloat right = bounds.size.width - inset;
    auto centredY = [&](CGFloat height) { return (bounds.size.height - height) / 2; };
    if (editingControl_) {
        editingControl_->setFrame({{left + (kEditingControlWidth - kControlSize) / 2 + 1, centredY(kControlSize)},
                                   {kControlSize, kControlSize}});
        left += kEditingControlWidth;
    }
    if (deleteButton_) {
        // Here right becomes the button's left edge, where the content ends, with kMargin left
        // free on its far side.
        right -= kDeleteButtonWidth + kMargin;
        deleteButton_->setFrame({{right, centredY(kControlSize)}, {kDeleteButtonWidth, kControlSize}});
    } else if (shownAccessory_ && !editing_) {
        // The accessory keeps its own size. While editing or beside a delete button it claims no
        // width.
        const CGSize size = shownAccessory_->bounds().size;
        right -= size.width + kMargin;
        shownAccessory_->setFrame({{right, centredY(size.height)}, size});
    }
    // Hidden rather than removed, so it returns without a rebuild. It was given no new frame in
    // these states and would otherwise overlap the content or the button.
    if (shownAccessory_) shownAccessory_->setHidden(editing_ || deleteButton_);
    // The content frame must be set before the labels are laid out, as they are measured from its
    // bounds. The lower limit of 0 covers rows too narrow for their controls.
    contentView_->setFrame({{left, 0}, {std::max<CGFloat>(0, right - left), bounds.size.height}});
    layoutLabels(contentView_->bounds());
}

void UITableViewCell::layoutLabels(CGRect content) {
    CGFloat x = kMargin;
    // An image view without an image is passed over. Images keep their natural size, and the
    // labels start one margin after them.
    if (imageView_ && imageView_->image()) {
        const CGSize size = imageView_->image()->size();
        imageView_->setFrame({{kMargin, (content.size.height - size.height) / 2}, size});
        x = kMargin + size.width + kMargin;
    }
    const CGFloat width = std::max<CGFloat>(0, content.size.width - x - kMargin);
    const CGFloat height = content.size.height;
    switch (style_) {
        case UITableViewCellStyle::Default: textLabel_->setFrame({{x, 0}, {width, height}}); break;
        case UITableViewCellStyle::Value1: {
            // The detail keeps the width it needs, up to half the row; the text takes the rest.
            const CGFloat detailWidth = std::min(
                width / 2, UIStringDrawing::sizeWithFont(detailTextLabel_->text(), detailTextLabel_->font()).width);
            // With a width of 280, a detail that needs 200 gets 140 and the text gets 140 less the
            // margin. A detail of zero width drops the gap too, leaving the text the whole width.
            const CGFloat gap = detailWidth > 0 ? kMargin : 0;
            textLabel_->setFrame({{x, 0}, {std::max<CGFloat>(0, width - detailWidth - gap), height}});
            detailTextLabel_->setFrame({{x + width - detailWidth, 0}, {detailWidth, height}});
            break;
        }
        case UITableViewCellStyle::Value2:
            // The detail comes first in this style, right-aligned against the text that follows
            // half a margin later.
            detailTextLabel_->setFrame({{x, 0}, {kValue2DetailWidth, height}});
            textLabel_->setFrame({{x + kValue2DetailWidth + kMargin / 2, 0},
                                  {std::max<CGFloat>(0, width - kValue2DetailWidth - kMargin / 2), height}});
            break;
        case UITableViewCellStyle::Subtitle:
            // In a 44-point row the text spans y 2 to 22 and the detail 22 to 42, leaving 2 points
            // free at each edge.
            textLabel_->setFrame({{x, 2}, {width, height / 2 - 2}});
            detailTextLabel_->setFrame({{x, height / 2}, {width, height / 2 - 2}});
            break;
    }
}

void UITableViewCell::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    UITableView* owner = table();
    // A selected background view takes the place of the drawn selection, so the normal fill is
    // drawn beneath it.
    const bool selectedLook = showsSelection() && !selectedBackgroundView_;
    const bool gray = selectionStyle_ == UITableViewCellSelectionStyle::Gray;
    const Color fill = backgroundColor().value_or(UIColor::whiteColor()).CGColor();
    if (!owner || owner->style() != UITableViewStyle::Grouped) {
        return CellAppearance::drawPlainRow(*context, bounds(), fill, selectedLook, gray, separatorOf(owner));
    }
    const CGFloat inset = groupedInset();
    // The box part is looked up at each drawing, so a row that becomes first or last in its
    // section needs redrawing to change shape.
    CellAppearance::drawGroupedRow(*context, UIEdgeInsetsInsetRect(bounds(), {0, inset, 0, inset}),
                                   boxPartOf(*owner, *this), fill, selectedLook, gray, separatorOf(owner));
}

// --- Touches

void UITableViewCell::touchesBegan(const UITouches& /*touches*/, const UIEvent& /*event*/) {
    // The table decides whether the row may highlight; without a table it never does from a touch.
    if (UITableView* owner = table(); owner && owner->mayHighlightRowOf(*this)) setHighlighted(true);
}

// A moving finger leaves the highlight until the touch ends or is cancelled.
void UITableViewCell::touchesMoved(const UITouches& /*touches*/, const UIEvent& /*event*/) {}

void UITableViewCell::touchesEnded(const UITouches& /*touches*/, const UIEvent& /*event*/) {
    // Held: selecting may make the data source drop the cell.
    std::shared_ptr<UIView> self = shared_from_this();
    // Cleared before the table is told, so that afterwards the row's look depends only on whether
    // the tap selected it.
    setHighlighted(false);
    if (UITableView* owner = table()) owner->cellTapped(*this);
}

// A cancelled touch ends the highlight without reporting a tap, so it selects nothing.
void UITableViewCell::touchesCancelled(const UITouches& /*touches*/, const UIEvent& /*event*/) { setHighlighted(false); }

}  // namespace velora::platform::ui
