#include "Classes/shell/NewUserGuideViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UINavigationController.h"

namespace velora::app {

NewUserGuideViewController::NewUserGuideViewController(std::optional<std::string> nibName)
    : StandInViewController("新手引导", std::move(nibName)) {}

void NewUserGuideViewController::viewDidLoad() {
    StandInViewController::viewDidLoad();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    UserDefaults::standardUserDefaults().setObject(Value("0"), kFirstRunKey);
    closeButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    closeButton_->setFrame(view()->bounds());
    closeButton_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    closeButton_->addTarget(weak_from_this(), [weak = weak_from_this()](UIControl&) {
        if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
    });
    view()->addSubview(closeButton_);
}

}  // namespace velora::app
