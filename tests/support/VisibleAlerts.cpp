/*
 * Closes each alert visible at the call through button index 0, without animation.
 */
#include "support/VisibleAlerts.h"

#include "platform/ui/UIAlertView.h"
#include "tests/support/Namespace.h"

namespace velora::testsupport {

void dismissVisibleAlerts() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}

}  // namespace velora::testsupport
