/*
 * Builds an alert view from the given texts and shows it at once. An absent second title gives an
 * empty list of other buttons, not a button with an empty title.
 */
#include "Classes/session/core/SessionAlert.h"

#include <vector>

#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/Namespace.h"

namespace velora::app {

void SessionAlert::show(const std::string& title, const std::string& message,
                        std::weak_ptr<UIAlertViewDelegate> delegate,
                        const std::optional<std::string>& cancelButtonTitle,
                        const std::optional<std::string>& otherButtonTitle) {
    std::vector<std::string> others;
    if (otherButtonTitle) others.push_back(*otherButtonTitle);
    std::make_shared<UIAlertView>(title, message, std::move(delegate), cancelButtonTitle, std::move(others))->show();
}

}  // namespace velora::app
