#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A bar of buttons: its items' views side by side from the left, vertically
// centred, fixed spaces taking their width and flexible spaces sharing what
// is left over. Views that callers add to the toolbar themselves (a strip
// picture at index 1) stay where they are: the toolbar only moves its items'
// views. It draws the bar gradient of its style and tint, and frames behind
// its bordered and done buttons.
//
// The toolbar holds its items. Main thread only; toolbars live in
// std::shared_ptr.
class UIToolbar : public UIView {
public:
    static constexpr CGFloat kHeight = 44;
    static constexpr CGFloat kEdgeMargin = 12;
    static constexpr CGFloat kItemSpacing = 10;

    explicit UIToolbar(CGRect frame = {});

    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style) { barStyle_ = style; setNeedsDisplay(); }
    bool isTranslucent() const { return translucent_ || barStyle_ == UIBarStyle::BlackTranslucent; }
    void setTranslucent(bool translucent) { translucent_ = translucent; setNeedsDisplay(); }
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color) { tintColor_ = color; setNeedsDisplay(); }

    const std::vector<UIBarButtonItemRef>& items() const { return items_; }
    void setItems(std::vector<UIBarButtonItemRef> items, bool animated = false);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    UIBarStyle barStyle_ = UIBarStyle::Default;
    bool translucent_ = false;
    std::optional<UIColor> tintColor_;
    std::vector<UIBarButtonItemRef> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;

    void placeItems();
};

}  // namespace velora::platform::ui
