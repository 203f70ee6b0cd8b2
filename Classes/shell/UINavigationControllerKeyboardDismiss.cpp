/*
 * Gives the platform's navigation controllers one fixed answer, false, to whether automatic
 * keyboard dismissal is disabled.
 */
#include "Classes/shell/UINavigationControllerKeyboardDismiss.h"

#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

void UINavigationControllerKeyboardDismiss::install() {
    UINavigationController::setKeyboardDismissalAnswer(disablesAutomaticKeyboardDismissal());
}

}  // namespace velora::app
