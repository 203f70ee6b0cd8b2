/*
 * Sets the touch flag of the front window in the application's list; calls are not counted, so one
 * true undoes several false.
 */
#include "Classes/uikit/FirstWindow.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

void FirstWindow::takeTouches(bool takes) {
    const auto windows = UIApplication::sharedApplication().windows();
    if (!windows.empty()) windows.front()->setUserInteractionEnabled(takes);
}

}  // namespace velora::app
