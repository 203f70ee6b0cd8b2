/*
 * Holds what a bar button shows and does, and makes the view for it on demand. view returns the
 * custom view, nothing for a space, or a button built on the first call and kept; the setters for
 * title, image and enabled state store the value and pass it on through refreshButton, which also
 * sizes the button with barWidth. A tap travels from the button's closure to sendAction, which
 * checks the item and its target before it runs the action. The item must be owned by a shared
 * pointer, since view and sendAction take pointers to it.
 */
#include "platform/ui/controllers/UIBarButtonItem.h"

#include <algorithm>

#include "platform/ui/controllers/BarAppearance.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/PlatformTitles.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kTitlePadding = 10;
constexpr CGFloat kImagePadding = 6;
constexpr CGFloat kSystemIconWidth = 30;

// Used both to draw the title and to measure it in barWidth; with two different fonts the width
// would not fit the text.
UIFont buttonFont() { return UIFont::boldSystemFontOfSize(UIFont::smallSystemFontSize()); }

}  // namespace

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, std::weak_ptr<void> target,
                                 Action action)
    : title_(std::move(title)), style_(style), target_(std::move(target)), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(UIImageRef image, UIBarButtonItemStyle style, std::weak_ptr<void> target,
                                 Action action)
    : image_(std::move(image)), style_(style), target_(std::move(target)), action_(std::move(action)) {}

// The done item alone gets the done style; its siblings are bordered. The title may come out
// empty, which later steps take as a sign to use the item's name and the icon width.
UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem, std::weak_ptr<void> target, Action action)
    : systemItem_(systemItem),
      title_(titleOfSystemItem(systemItem)),
      style_(systemItem == UIBarButtonSystemItem::Done ? UIBarButtonItemStyle::Done : UIBarButtonItemStyle::Bordered),
      target_(std::move(target)),
      action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView) : customView_(std::move(customView)) {}

std::string UIBarButtonItem::nameOfSystemItem(UIBarButtonSystemItem systemItem) {
    // Indexed by the enumerator's value, so the order must follow the enum and each new system
    // item needs an entry at its place.
    static constexpr const char* kNames[] = {
        "Done",   "Cancel",  "Edit",  "Save",   "Add",    "FlexibleSpace", "FixedSpace", "Compose",
        "Reply",  "Action",  "Organize", "Bookmarks", "Search", "Refresh", "Stop",       "Camera",
        "Trash",  "Play",    "Pause", "Rewind", "FastForward", "Undo",     "Redo",       "PageCurl",
    };
    return kNames[static_cast<int>(systemItem)];
}

std::string UIBarButtonItem::titleOfSystemItem(UIBarButtonSystemItem systemItem) {
    switch (systemItem) {
        case UIBarButtonSystemItem::Done: return platformTitle(PlatformTitle::Done);
        case UIBarButtonSystemItem::Cancel: return platformTitle(PlatformTitle::Cancel);
        case UIBarButtonSystemItem::Edit: return platformTitle(PlatformTitle::Edit);
        case UIBarButtonSystemItem::Save: return platformTitle(PlatformTitle::Save);
        case UIBarButtonSystemItem::Undo: return platformTitle(PlatformTitle::Undo);
        case UIBarButtonSystemItem::Redo: return platformTitle(PlatformTitle::Redo);
        // The remaining items have no words to show; their buttons are still named for
        // accessibility in refreshButton.
        default: return "";
    }
}

bool UIBarButtonItem::isSpace() const {
    // An item not made from a system item holds no value here, which equals neither kind, so it is
    // no space.
    return systemItem_ == UIBarButtonSystemItem::FlexibleSpace || systemItem_ == UIBarButtonSystemItem::FixedSpace;
}

void UIBarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    // Does nothing until view has built the button, which then picks up the stored values.
    refreshButton();
}

void UIBarButtonItem::setImage(UIImageRef image) {
    image_ = std::move(image);
    refreshButton();
}

void UIBarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    refreshButton();
}

// Needs no refresh: view and barWidth look at the custom view each time they are asked, and null
// brings the item's own button back.
void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view) { customView_ = std::move(view); }

void UIBarButtonItem::sendAction() {
    assertMainThread();
    if (!enabled_ || !action_) return;
    // Held: the action may drop the bar that holds the item.
    std::shared_ptr<UIBarButtonItem> self = shared_from_this();
    // The target is not passed on; it decides whether the action runs and is held alive meanwhile.
    // An item made with an empty target therefore runs no action.
    if (std::shared_ptr<void> target = target_.lock()) action_(*this);
}

std::shared_ptr<UIView> UIBarButtonItem::view() {
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!button_) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->titleLabel()->setFont(buttonFont());
        button->titleLabel()->setShadowColor(BarAppearance::titleShadowColor());
        // The item owns the button and the button owns the closure, so a strong pointer here would
        // keep all of them alive for good.
        std::weak_ptr<UIBarButtonItem> weak = weak_from_this();
        button->addTarget(weak, [weak](UIControl&) {
            if (auto item = weak.lock()) item->sendAction();
        });
        // Stored first, because refreshButton works on the member and returns early while it is
        // null.
        button_ = button;
        refreshButton();
    }
    return button_;
}

void UIBarButtonItem::refreshButton() {
    // The static cast holds because view stores nothing but a UIButton here.
    auto button = std::static_pointer_cast<UIButton>(button_);
    if (!button) return;
    button->setTitle(title_.empty() ? std::nullopt : std::optional<std::string>(title_));
    button->setImage(image_);
    button->setEnabled(enabled_);
    if (systemItem_ && title_.empty()) button->setAccessibilityLabel(nameOfSystemItem(*systemItem_));
    // Sets the size afresh, as a new title or image may change the width. The bounds' origin stays
    // zero, and the place on the bar is left to the caller.
    button->setBounds({{}, {barWidth(), BarAppearance::kButtonHeight}});
}

CGFloat UIBarButtonItem::barWidth() {
    // The order is the rule: a space takes its set width, even zero, and a custom view its own
    // frame's width, whatever width was set. After that a positive set width wins over the
    // content.
    if (isSpace()) return width_;
    if (customView_) return customView_->frame().size.width;
    if (width_ > 0) return width_;
    // Padding counts on both sides: an image 20 wide gives 32, and below, a title measuring 40
    // gives 60. An image takes precedence over a title.
    if (image_) return image_->size().width + 2 * kImagePadding;
    if (!title_.empty()) return UIStringDrawing::sizeWithFont(title_, buttonFont()).width + 2 * kTitlePadding;
    return kSystemIconWidth;
}

}  // namespace velora::platform::ui
