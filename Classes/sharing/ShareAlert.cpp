/*
 * Wraps a one-button alert; the empty list means no further buttons, and the delegate is held
 * weakly by the caller's choice.
 */
#include "Classes/sharing/ShareAlert.h"

#include <vector>

#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {

void ShareAlert::show(const std::string& message, const std::string& title, const std::string& button,
                      std::weak_ptr<UIAlertViewDelegate> delegate) {
    std::make_shared<UIAlertView>(title, message, std::move(delegate), button, std::vector<std::string>{})->show();
}

}  // namespace velora::app
