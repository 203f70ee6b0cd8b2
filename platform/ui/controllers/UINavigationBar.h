#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationItem.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UINavigationBar;

// What a navigation bar asks and tells its delegate when its back button
// is tapped; both optional.
class UINavigationBarDelegate {
public:
    virtual ~UINavigationBarDelegate() = default;

    virtual bool navigationBarShouldPopItem(UINavigationBar& /*bar*/, UINavigationItem& /*item*/) { return true; }
    virtual void navigationBarDidPopItem(UINavigationBar& /*bar*/, UINavigationItem& /*item*/) {}
    // The bar turned translucent or opaque, so what lies under it changes;
    // the navigation controller lays its screen out again.
    virtual void navigationBarDidChangeTranslucency(UINavigationBar& /*bar*/) {}
};

// The bar across the top of a stack of screens: it shows the top item's
// title (or title view) in the middle, its left button or else a back button
// titled after the item below (its back item's title, its title, or the
// platform's back title), and its right button; the top item's prompt, when
// it has one, stands on a strip of kPromptHeight above them, and the bar
// fits kHeightWithPrompt then (sizeThatFits). A tap on the back button asks
// the delegate and pops the top item. It draws its background image, or the bar gradient
// of its style and tint, and the frames of its buttons (an arrow-shaped one
// for the back button) behind them.
//
// Items are held by the bar while on its stack. The delegate is not owned.
// Main thread only; bars live in std::shared_ptr.
class UINavigationBar : public UIView {
public:
    static constexpr CGFloat kHeight = 44;
    static constexpr CGFloat kPromptHeight = 30;
    static constexpr CGFloat kHeightWithPrompt = kHeight + kPromptHeight;

    explicit UINavigationBar(CGRect frame = {});

    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    // A black translucent bar is translucent whatever this flag says.
    bool isTranslucent() const { return translucent_ || barStyle_ == UIBarStyle::BlackTranslucent; }
    void setTranslucent(bool translucent);
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color) { tintColor_ = color; setNeedsDisplay(); }
    // Whether bars take background images: from system version 5.0 on, as
    // the screens ask before they set one (the platform's respondsToSelector:).
    static bool respondsToSetBackgroundImage();
    void setBackgroundImage(UIImageRef image, UIBarMetrics metrics);
    UIImageRef backgroundImageForBarMetrics(UIBarMetrics metrics) const;

    const std::vector<UINavigationItemRef>& items() const { return items_; }
    void setItems(std::vector<UINavigationItemRef> items, bool animated = false);
    void pushNavigationItem(UINavigationItemRef item, bool animated = false);
    // Null when no item is on the stack.
    UINavigationItemRef popNavigationItemAnimated(bool animated);
    UINavigationItemRef topItem() const;
    UINavigationItemRef backItem() const;

    std::shared_ptr<UINavigationBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UINavigationBarDelegate> delegate) { delegate_ = std::move(delegate); }

    // What the bar shows now: the back button (null while none shows) and
    // the title label (null while a title view shows).
    std::shared_ptr<UIButton> backButton() const { return backButton_; }
    std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
    // Null while the top item has no prompt.
    std::shared_ptr<UILabel> promptLabel() const { return promptLabel_; }

    // Shows the top item's views; the items call it when they change.
    void layoutItems();
    // Places the views shown.
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    // The bar's width, as high as the top item's prompt needs.
    CGSize sizeThatFits(CGSize size) const override;

private:
    UIBarStyle barStyle_ = UIBarStyle::Default;
    bool translucent_ = false;
    std::optional<UIColor> tintColor_;
    std::map<UIBarMetrics, UIImageRef> backgroundImages_;
    std::vector<UINavigationItemRef> items_;
    std::weak_ptr<UINavigationBarDelegate> delegate_;
    std::shared_ptr<UIView> leftView_;
    std::shared_ptr<UIView> rightView_;
    std::shared_ptr<UIView> centreView_;
    std::shared_ptr<UIButton> backButton_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> promptLabel_;

    // Redraws, and tells the delegate when the bar turned translucent or
    // opaque.
    void lookChanged(bool wasTranslucent);
    std::string backTitle() const;
    void backTapped();
    std::shared_ptr<UIButton> makeBackButton();
    std::shared_ptr<UILabel> makePromptLabel(const std::string& prompt) const;
    void placeItems();
};

}  // namespace velora::platform::ui
