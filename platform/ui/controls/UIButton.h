#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIColor.h"
#include "platform/ui/controls/UIControl.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UIButtonType { Custom = 0, RoundedRect = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

// A control showing a title and an image, each set per state: the value for
// the current state when one is set for it, else (highlighted and selected
// together) the selected one's, else the normal one's. The title shows in
// titleLabel and the image in imageView, subviews made when first needed and
// placed by the content alignment and insets; the background image is drawn
// behind them. A disabled button shows its pictures faded unless it has its
// own for the disabled state (or is told not to adjust them). Main thread only.
class UIButton : public UIControl {
public:
    explicit UIButton(CGRect frame = {});
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    UIButtonType buttonType() const { return buttonType_; }

    void setTitle(std::optional<std::string> title, UIControlState state = UIControlStateNormal);
    std::optional<std::string> titleForState(UIControlState state) const;
    // Empty text when no title applies.
    std::string currentTitle() const;
    void setTitleColor(std::optional<UIColor> color, UIControlState state = UIControlStateNormal);
    std::optional<UIColor> titleColorForState(UIControlState state) const;
    // White unless set, as the platform's custom button.
    UIColor currentTitleColor() const;
    void setImage(UIImageRef image, UIControlState state = UIControlStateNormal);
    UIImageRef imageForState(UIControlState state) const;
    UIImageRef currentImage() const;
    void setBackgroundImage(UIImageRef image, UIControlState state = UIControlStateNormal);
    UIImageRef backgroundImageForState(UIControlState state) const;
    UIImageRef currentBackgroundImage() const;

    // Made on first use; its font is the title's.
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    const UIEdgeInsets& contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    const UIEdgeInsets& titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    const UIEdgeInsets& imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts) {
        adjustsImageWhenDisabled_ = adjusts;
        refreshContent();
    }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color) { tintColor_ = color; }

    // The title and image side by side, with the content insets.
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    // The background picture of the state, or the rounded rectangle (or
    // the round detail disclosure button) of its type; darkened while
    // highlighted when no picture is set for that, and a glow under the
    // finger when asked for.
    void drawRect(CGRect rect) override;

protected:
    void stateDidChange() override;

private:
    template <class T>
    using PerState = std::map<UIControlState, T>;

    UIButtonType buttonType_ = UIButtonType::Custom;
    PerState<std::string> titles_;
    PerState<UIColor> titleColors_;
    PerState<UIImageRef> images_;
    PerState<UIImageRef> backgroundImages_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UIEdgeInsets contentEdgeInsets_;
    UIEdgeInsets titleEdgeInsets_;
    UIEdgeInsets imageEdgeInsets_;
    std::optional<UIColor> tintColor_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;

    template <class T>
    std::optional<T> forState(const PerState<T>& values, UIControlState state) const;
    CGSize titleSize() const;
    CGSize imageSize() const;
    void refreshContent();
};

}  // namespace velora::platform::ui
