#include "support/ui/VisibleAlerts.h"

#include "platform/ui/alerts/UIAlertView.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

void dismissVisibleAlerts() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}

}  // namespace velora::testsupport
