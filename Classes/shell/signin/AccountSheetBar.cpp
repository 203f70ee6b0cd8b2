/*
 * Styles the navigation bar of the account sheets. decorate tints the bar through tint and then
 * fills the controller's own navigation item, so title and button are set even when there is no
 * navigation controller.
 */
#include "Classes/shell/signin/AccountSheetBar.h"

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

constexpr CGFloat kSheetBackFontSize = 16;

}  // namespace

void AccountSheetBar::tint(UIViewController& controller) {
    if (auto navigation = controller.navigationController()) {
        navigation->navigationBar()->setTintColor(UIColor::colorWithRed(0, 0.6, 0.9, 1.0));
    }
}

void AccountSheetBar::decorate(UIViewController& controller, const std::string& title, std::function<void()> back) {
    tint(controller);
    controller.navigationItem().setTitle(title);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame({{0, 0}, kBackSize});
    button->setBackgroundImage(UIImage::imageNamed("butOver"));
    button->setTitle(std::string(kBackTitle));
    button->titleLabel()->setFont(UIFont::systemFontOfSize(kSheetBackFontSize));
    // The controller must already be owned by a shared_ptr, so this cannot run from its
    // constructor. `back` is called unchecked and must not be empty.
    button->addTarget(controller.shared_from_this(), [back = std::move(back)](UIControl&) { back(); });
    controller.navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(button));
}

}  // namespace velora::app
