#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/alerts/UIActionSheetDelegate.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIBarButtonItem;

enum class UIActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };

// Where a shown sheet points from: a view, a bar button item or a rectangle
// of a view (on the tablet the last two show it in a popover).
enum class UIActionSheetAnchor { None, View, BarButtonItem, Rect };

// A list of choices over the screen. Buttons are numbered in the order the
// platform gives them: the destructive button (when given) first, then the
// others, then the cancel button (when given) last; buttons added later come
// after those.
//
// Main thread only. Make sheets with std::make_shared: a shown sheet is kept
// by the process-wide list of visible sheets until it is dismissed. The
// delegate, the view and the bar button item shown from are not owned. Tests
// find shown sheets in visibleSheets() and press their buttons, or tap
// outside, as a user would.
class UIActionSheet : public UIView {
public:
    static constexpr int kNoButton = -1;

    UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                  std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                  std::vector<std::string> otherButtonTitles);

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); setNeedsDisplay(); }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; setNeedsDisplay(); }

    // Answers the new button's index.
    int addButtonWithTitle(std::string title);
    // Empty outside the buttons.
    std::optional<std::string> buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(int index) { cancelButtonIndex_ = index; }
    int destructiveButtonIndex() const { return destructiveButtonIndex_; }
    void setDestructiveButtonIndex(int index) { destructiveButtonIndex_ = index; }
    // The first button that is neither the cancel nor the destructive one, or kNoButton.
    int firstOtherButtonIndex() const;

    bool isVisible() const { return visible_; }
    // Each shows the sheet; nothing when already shown.
    void showInView(const std::shared_ptr<UIView>& view);
    void showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    void showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool animated);
    UIActionSheetAnchor anchor() const { return anchor_; }
    std::shared_ptr<UIView> anchorView() const { return anchorView_.lock(); }
    std::shared_ptr<UIBarButtonItem> anchorBarButtonItem() const { return anchorItem_.lock(); }
    CGRect anchorRect() const { return anchorRect_; }
    // Nothing when not shown.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // Shown sheets, the earliest first.
    static std::vector<std::shared_ptr<UIActionSheet>> visibleSheets();
    // A user's press of a button: it arrives on the next turn of the main run
    // loop, and only while the sheet is still shown. Raise NSRangeException
    // for a button the sheet does not have.
    void tapButtonAtIndex(int index);
    void tapButtonWithTitle(const std::string& title);
    // A user's tap beside the sheet: a press of the cancel button (kNoButton
    // without one), on the next turn of the main run loop.
    void tapOutside();

    // How it looks: a grey panel (its frame, set when shown) centred on the
    // screen with the title above a column of buttons; the destructive one
    // red, the cancel one dark.
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    // In the sheet's coordinates; empty outside the buttons.
    CGRect buttonRectAtIndex(int index) const;
    // kNoButton when no button is at the point.
    int buttonIndexAtPoint(CGPoint point) const;

private:
    std::optional<std::string> title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelButtonIndex_ = kNoButton;
    int destructiveButtonIndex_ = kNoButton;
    UIActionSheetStyle style_ = UIActionSheetStyle::Automatic;
    UIActionSheetAnchor anchor_ = UIActionSheetAnchor::None;
    std::weak_ptr<UIView> anchorView_;
    std::weak_ptr<UIBarButtonItem> anchorItem_;
    CGRect anchorRect_;
    bool visible_ = false;

    void show(UIActionSheetAnchor anchor);
    CGFloat titleHeight() const;
    void press(int index);
    void pressLater(int index);
};

}  // namespace velora::platform::ui
