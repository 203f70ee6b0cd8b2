#include "support/VisibleAlerts.h"

#include "platform/ui/UIAlertView.h"

void dismissVisibleAlerts() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}
