#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/NibConnections.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UITableView;

enum class UITableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
enum class UITableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2 };

// How a row is edited; a mask of these bits. Insert together with Delete
// gives the multi-selection mark of the platform.
using UITableViewCellEditingStyle = unsigned;
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleNone = 0;
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleDelete = 1;
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleInsert = 2;
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleMultiSelect =
    UITableViewCellEditingStyleDelete | UITableViewCellEditingStyleInsert;

// One row of a table: a content view holding the labels and image view of
// its style (default: text and image; value 1: text left, detail right;
// value 2: detail on the left, text beside it; subtitle: text over detail),
// an accessory on the right, background views for the normal and the
// selected look, and, while editing, an editing control on the left and, on
// a swipe, a delete confirmation button on the right.
//
// It draws itself as its table's rows look: white with a separator along
// the bottom in a plain table; in a grouped table its part of the section's
// rounded box, inset from the table's sides (its background colour, when
// set, fills the whole row), and the blue or grey selection fill while
// selected or highlighted, unless a selected background view shows.
//
// A cell is reused as it is: the table changes only its frame, selection,
// highlight and editing state, so whatever the data source set and did not
// reset stays (prepareForReuse is the hook to reset more). The image view is
// made on first use. Touches on the row select it through its table; the
// accessory and editing controls answer their own taps. A cell class of the
// program that an interface file builds declares its outlets
// (NibConnectable).
//
// Main thread only; cells live in std::shared_ptr (the table holds those it
// shows and those waiting for reuse).
class UITableViewCell : public UIView, public NibConnectable {
public:
    static constexpr CGFloat kDefaultHeight = 44;
    static constexpr CGFloat kAccessoryWidth = 20;
    static constexpr CGFloat kEditingControlWidth = 32;
    static constexpr CGFloat kDeleteButtonWidth = 64;
    static constexpr CGFloat kMargin = 10;

    // The platform's initWithStyle:reuseIdentifier:.
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
    // A default cell without reuse identifier (as an interface file makes it).
    explicit UITableViewCell(CGRect frame = {});

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Called by the table before the cell leaves its reuse queue; the base
    // does nothing.
    virtual void prepareForReuse() {}

    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    const std::shared_ptr<UILabel>& textLabel() const { return textLabel_; }
    // Null in the default style.
    const std::shared_ptr<UILabel>& detailTextLabel() const { return detailTextLabel_; }
    std::shared_ptr<UIImageView> imageView();

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Shown in place of the accessory type when set.
    const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    // Shown over the background view while selected or highlighted.
    const std::shared_ptr<UIView>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The style of the editing control, set by the table.
    UITableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    void setEditingStyle(UITableViewCellEditingStyle style);
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    // The button of a shown delete confirmation, or null.
    const std::shared_ptr<UIButton>& deleteConfirmationButton() const { return deleteButton_; }
    // The left-hand control while editing (a delete or insert button, or the
    // multi-selection mark), or null.
    const std::shared_ptr<UIButton>& editingControl() const { return editingControl_; }
    // The button of the detail disclosure accessory, or null.
    const std::shared_ptr<UIButton>& accessoryButton() const { return accessoryButton_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void didMoveToSuperview() override { setNeedsLayout(); }
    void touchesBegan(const UITouches& touches, const UIEvent& event) override;
    void touchesMoved(const UITouches& touches, const UIEvent& event) override;
    void touchesEnded(const UITouches& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouches& touches, const UIEvent& event) override;

    // The table's side: shows or hides the delete confirmation with a title.
    void showDeleteConfirmation(const std::string& title);
    void hideDeleteConfirmation();

private:
    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    std::shared_ptr<UIView> accessoryView_;
    std::shared_ptr<UIButton> accessoryButton_;
    std::shared_ptr<UIView> shownAccessory_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Blue;
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<UIView> selectedBackgroundView_;
    std::shared_ptr<UIButton> editingControl_;
    std::shared_ptr<UIButton> deleteButton_;
    UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyleNone;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;

    UITableView* table() const;
    bool showsSelection() const;
    // The side margin of a grouped table's box; 0 elsewhere.
    CGFloat groupedInset() const;
    void refreshAccessory();
    void refreshEditingControl();
    void refreshSelectionLook();
    void layoutLabels(CGRect content);
};

using UITableViewCellRef = std::shared_ptr<UITableViewCell>;

}  // namespace velora::platform::ui
