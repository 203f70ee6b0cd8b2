/*
 * Builds a white view with a centred title in code and records each load in one list shared by all
 * subclasses. The constructor stores the title that loadView() later puts in the label, and
 * viewDidLoad() adds the entry, so a screen created but never displayed leaves no trace.
 */
#include "Classes/shell/StandInViewController.h"

#include "platform/foundation/ConsoleLog.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace velora::app {

namespace {

constexpr CGFloat kTitleHeight = 60;

std::vector<std::string>& opened() {
    static std::vector<std::string> screens;
    return screens;
}

}  // namespace

const std::vector<std::string>& StandInViewController::openedScreens() { return opened(); }

void StandInViewController::forgetOpenedScreens() { opened().clear(); }

StandInViewController::StandInViewController(std::string title, std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)) {
    setTitle(std::move(title));
}

void StandInViewController::loadView() {
    const CGRect frame = UIScreen::mainScreen().applicationFrame();
    auto root = std::make_shared<UIView>(frame);
    root->setBackgroundColor(UIColor::whiteColor());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Centred vertically: a frame 748 high puts the 60-high label at y = 344. The flexible margins
    // below keep it centred when the view is resized.
    auto label = std::make_shared<UILabel>(CGRect{{0, (frame.size.height - kTitleHeight) / 2}, {frame.size.width, kTitleHeight}});
    label->setText(title());
    label->setFont(UIFont::boldSystemFontOfSize(28));
    label->setTextAlignment(UITextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                               UIViewAutoresizingFlexibleBottomMargin);
    root->addSubview(label);
    setView(root);
}

bool StandInViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void StandInViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // typeid on the object gives the concrete subclass, as construction is long finished here. The
    // same class appears once for every instance that loads.
    const std::string className = unqualifiedClassName(typeid(*this));
    opened().push_back(className);
    ConsoleLog::write("opened " + className);
}

}  // namespace velora::app
