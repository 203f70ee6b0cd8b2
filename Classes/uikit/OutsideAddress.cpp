/*
 * Hands a parsed address to the application and falls back to an alert that shows it.
 */
#include "Classes/uikit/OutsideAddress.h"

#include <vector>

#include "platform/foundation/Url.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {

void OutsideAddress::open(const std::string& address, const std::string& notice) {
    const auto url = Url::parse(address);
    if (!url) return;
    UIApplication& application = UIApplication::sharedApplication();
    const bool opened = application.openURL(*url);
    // A true result alone does not skip the alert: the opener must also say that it hands
    // addresses to the desktop.
    if (opened && application.urlOpener() && application.urlOpener()->handsOffToDesktop()) return;
    std::make_shared<UIAlertView>(kTitle, notice + address, std::weak_ptr<UIAlertViewDelegate>{}, kButton,
                                  std::vector<std::string>{})
        ->show();
}

}  // namespace velora::app
