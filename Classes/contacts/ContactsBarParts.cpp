/*
 * Builds the toolbar, button and labels that the contacts screens place on their bars and panels.
 * Nothing is kept here: a call returns a new view, and the caller positions it, adds it and
 * attaches any action.
 */
#include "Classes/contacts/ContactsBarParts.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace velora::app {

std::shared_ptr<UIToolbar> ContactsBarParts::toolbar(CGRect frame, CGRect stripFrame) {
    auto bar = std::make_shared<UIToolbar>(frame);
    bar->setBarStyle(UIBarStyle::Default);
    bar->setClipsToBounds(true);
    // The strip lies in the bar's own coordinates and goes in first, so buttons and titles added
    // later cover it. The clipping cuts its overhang: {-1, 322} on a 320-wide bar loses one point
    // at either side.
    auto strip = std::make_shared<UIImageView>(stripFrame);
    strip->setImage(UIImage::imageNamed("musicbar.png"));
    bar->addSubview(strip);
    return bar;
}

std::shared_ptr<UIButton> ContactsBarParts::button(CGRect frame, const std::string& background, const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed(background));
    button->setTitle(title);
    button->setTitleColor(UIColor::whiteColor());
    button->setTitleColor(UIColor::colorWithRed(0, 1, 0, 1), UIControlStateHighlighted);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    return button;
}

std::shared_ptr<UILabel> ContactsBarParts::title(CGRect frame, const std::string& text) {
    // Qualified because the local variable of the same name hides the method.
    auto label = ContactsBarParts::label(frame, text, 17, UIColor::whiteColor());
    label->setTextAlignment(UITextAlignment::Center);
    return label;
}

std::shared_ptr<UILabel> ContactsBarParts::label(CGRect frame, const std::string& text, CGFloat size, UIColor color) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(color);
    label->setText(text);
    return label;
}

}  // namespace velora::app
