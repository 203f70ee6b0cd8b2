// Installed, every navigation controller lets the keyboard go in a form sheet.

#include "Classes/shell/UINavigationControllerKeyboardDismiss.h"

#include <gtest/gtest.h>

#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UITextField.h"
#include "support/ui_testing/ScreenDriver.h"

using namespace velora;
using namespace velora::app;

namespace {

// Puts a navigation controller on screen as a form sheet, adds a text field to its content, and
// compares the platform's answer about keeping the keyboard with the one in force after install().
TEST(UINavigationControllerKeyboardDismissTest, AFieldOfAFormSheetGivingUpTheKeyboardHidesIt) {
    testsupport::ScreenDriver driver;
    auto host = std::make_shared<UIViewController>();
    driver.keyWindow()->setRootViewController(host);
    auto form = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(form);
    navigation->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    host->presentModalViewController(navigation, false);
    driver.settle();
    auto field = std::make_shared<UITextField>(CGRect{{20, 20}, {300, 31}});
    form->view()->addSubview(field);

    // The answer is static, shared by all navigation controllers, so one left by an earlier test
    // is cleared first. With none set, a form sheet keeps its keyboard, which is what install()
    // changes.
    UINavigationController::setKeyboardDismissalAnswer(std::nullopt);
    EXPECT_TRUE(navigation->disablesAutomaticKeyboardDismissal()) << "the platform's own answer";
    UINavigationControllerKeyboardDismiss::install();
    EXPECT_FALSE(navigation->disablesAutomaticKeyboardDismissal());
    driver.tap(*field);
    // The clock has to pass the whole animation before visibility is read, both here and after the
    // field resigns.
    driver.advance(UIKeyboard::kAnimationDuration);
    ASSERT_TRUE(UIKeyboard::shared().isVisible());
    field->resignFirstResponder();
    driver.advance(UIKeyboard::kAnimationDuration);
    EXPECT_FALSE(UIKeyboard::shared().isVisible());

    // Cleared again so that the installed answer does not reach tests that run later.
    UINavigationController::setKeyboardDismissalAnswer(std::nullopt);
    driver.keyWindow()->setRootViewController(nullptr);
}

}  // namespace
