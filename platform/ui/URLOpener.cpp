/*
 * Checks a URL's scheme against the openable ones, records each URL that passes and, with the
 * hand-off on, launches the desktop program for web and mail links.
 */
#include "platform/ui/URLOpener.h"

#include "platform/foundation/DesktopLauncher.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

URLOpener::URLOpener(bool desktopHandoff, std::string desktopProgram)
    : schemes_{"http", "https", "mailto", "sms", "tel", "itms", "itms-apps"},
      desktopHandoff_(desktopHandoff),
      desktopProgram_(std::move(desktopProgram)) {}

std::shared_ptr<URLOpener> URLOpener::fromSettings() {
    return std::make_shared<URLOpener>(DesktopLauncher::isAllowed(kDesktopProgram));
}

// "HTTPS" matches "https"; schemes given to setOpenableSchemes must be in lower case, as they are
// compared unchanged.
bool URLOpener::canOpenURL(const Url& url) const { return schemes_.contains(Text::lowercase(url.scheme())); }

bool URLOpener::isForDesktop(const Url& url) {
    const std::string scheme = Text::lowercase(url.scheme());
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool URLOpener::openURL(const Url& url) {
    if (!canOpenURL(url)) return false;
    opened_.push_back(url);
    // The answer does not depend on this step: a "tel" URL is recorded and counts as opened
    // without a launch.
    if (desktopHandoff_ && isForDesktop(url)) DesktopLauncher::launch(desktopProgram_, {url.absoluteString()});
    return true;
}

}  // namespace velora::platform::ui
