/*
 * Lays out the bar in two steps: make returns an image view with the title label on it, and
 * addButton then puts a button on that view, or on another view the caller passes. Neither keeps
 * state, so a screen can add as many buttons as it has frames for.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ComposeTopBar.h"

#include "platform/ui/UILabel.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::shared_ptr<UIImageView> ComposeTopBar::make(const std::string& title) {
    auto bar = std::make_shared<UIImageView>(CGRect{{0, 0}, {320, 44}});
    bar->setImage(UIImage::imageNamed("composeupbg.png"));
    // Image views ignore touches by default, and a view that does so cuts off its subviews too, so
    // the buttons would get no taps without this.
    bar->setUserInteractionEnabled(true);
    auto label = std::make_shared<UILabel>(CGRect{{0, 0}, {320, 44}});
    label->setFont(UIFont::systemFontOfSize(17));
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(UITextAlignment::Center);
    label->setText(title);
    bar->addSubview(label);
    return bar;
}

std::shared_ptr<UIButton> ComposeTopBar::addButton(UIView& bar, CGRect frame, const std::string& title,
                                                   const char* background, std::weak_ptr<void> target,
                                                   std::function<void()> action) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed(background));
    button->setTitle(title);
    button->setTitleColor(UIColor::whiteColor());
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    // The closure owns the action and drops the control argument.
    button->addTarget(std::move(target), [action = std::move(action)](UIControl&) { action(); });
    bar.addSubview(button);
    return button;
}

}  // namespace velora::app
