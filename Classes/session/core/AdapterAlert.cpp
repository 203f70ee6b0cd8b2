/*
 * Checks the session's online text before handing an alert to SessionAlert; the busy alert is a
 * fixed text sent down the same path.
 */
#include "Classes/session/core/AdapterAlert.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/SessionAlert.h"
#include "Classes/Namespace.h"

namespace velora::app {

void AdapterAlert::show(const std::string& title, const std::string& message,
                        std::weak_ptr<UIAlertViewDelegate> delegate,
                        const std::optional<std::string>& cancelButtonTitle,
                        const std::optional<std::string>& otherButtonTitle) {
    // Only the exact text "0" suppresses the alert: a null online, its starting value, compares
    // unequal and the alert is shown.
    if (AppContextManagement::shareAppContextManagement().online() == "0") return;
    SessionAlert::show(title, message, std::move(delegate), cancelButtonTitle, otherButtonTitle);
}

void AdapterAlert::showBusy() { show(kBusyTitle, kBusyMessage, {}, kOk, std::nullopt); }

}  // namespace velora::app
