#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UIBarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };

enum class UIBarButtonSystemItem {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
    PageCurl = 23,
};

// How a bar looks; the bars keep it for the drawing layer.
enum class UIBarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };
inline constexpr UIBarStyle UIBarStyleBlackOpaque = UIBarStyle::Black;
enum class UIBarMetrics { Default = 0, LandscapePhone = 1 };

// A button of a navigation bar or a toolbar: a title, an image, one of the
// platform's system items, a space (flexible, or fixed at `width`) or a
// view of the caller's. The bar that shows the item places its view(): the
// custom view, or a button the item makes on first use that calls the
// action when tapped; spaces have no view.
//
// The target is not owned: once it is gone the action is skipped. The item
// owns the button it made; it is shown by one bar at a time. Main thread
// only; items live in std::shared_ptr.
class UIBarButtonItem : public std::enable_shared_from_this<UIBarButtonItem> {
public:
    using Action = std::function<void(UIBarButtonItem& item)>;

    // A plain item with no title, image or action.
    UIBarButtonItem() = default;
    UIBarButtonItem(std::string title, UIBarButtonItemStyle style, std::weak_ptr<void> target, Action action);
    UIBarButtonItem(UIImageRef image, UIBarButtonItemStyle style, std::weak_ptr<void> target, Action action);
    UIBarButtonItem(UIBarButtonSystemItem systemItem, std::weak_ptr<void> target, Action action);
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView);
    UIBarButtonItem(const UIBarButtonItem&) = delete;
    UIBarButtonItem& operator=(const UIBarButtonItem&) = delete;

    // The system item's English name ("Add", "FlexibleSpace"); an item that
    // shows an icon carries it as its button's accessibility label.
    static std::string nameOfSystemItem(UIBarButtonSystemItem systemItem);
    // The platform's title of a text system item (PlatformTitles for Done,
    // Cancel and Edit; "Save", "Undo", "Redo"); empty for the others.
    static std::string titleOfSystemItem(UIBarButtonSystemItem systemItem);

    const std::optional<UIBarButtonSystemItem>& systemItem() const { return systemItem_; }
    bool isSpace() const;
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const UIImageRef& image() const { return image_; }
    void setImage(UIImageRef image);
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style) { style_ = style; }
    // The width a fixed space takes, or a button when not zero.
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width) { width_ = width; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color) { tintColor_ = color; }
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> view);

    void setTarget(std::weak_ptr<void> target) { target_ = std::move(target); }
    void setAction(Action action) { action_ = std::move(action); }
    // What a tap on the item does: the action, when it and its target are
    // alive and the item is enabled.
    void sendAction();

    // The view a bar shows: the custom view or the item's button; null for a
    // space.
    std::shared_ptr<UIView> view();
    // The width the item takes in a bar (spaces: their width).
    CGFloat barWidth();

private:
    std::optional<UIBarButtonSystemItem> systemItem_;
    std::string title_;
    UIImageRef image_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
    CGFloat width_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    std::optional<UIColor> tintColor_;
    std::shared_ptr<UIView> customView_;
    std::shared_ptr<UIView> button_;
    std::weak_ptr<void> target_;
    Action action_;

    void refreshButton();
};

using UIBarButtonItemRef = std::shared_ptr<UIBarButtonItem>;

}  // namespace velora::platform::ui
