#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Where the application's openURL: goes: to other applications of the
// device (the browser, mail, messages, the store). Every URL of a scheme it
// can open is recorded, in order, and counts as opened; nothing leaves the
// machine unless the desktop hand-off is on, and then only "http", "https"
// and "mailto" URLs go to xdg-open (DesktopLauncher). Main thread.
class URLOpener {
public:
    static constexpr const char* kDesktopProgram = "xdg-open";

    // The schemes that count as openable: those of the device's own
    // applications ("http", "https", "mailto", "sms", "tel", "itms",
    // "itms-apps") unless given.
    explicit URLOpener(bool desktopHandoff = false, std::string desktopProgram = kDesktopProgram);
    // The hand-off as the setting allows (DesktopLauncher::isAllowed).
    static std::shared_ptr<URLOpener> fromSettings();

    bool canOpenURL(const Url& url) const;
    // False for a scheme it cannot open, which is not recorded.
    bool openURL(const Url& url);

    const std::vector<Url>& openedURLs() const { return opened_; }
    void setOpenableSchemes(std::set<std::string> schemes) { schemes_ = std::move(schemes); }
    bool handsOffToDesktop() const { return desktopHandoff_; }

private:
    std::set<std::string> schemes_;
    bool desktopHandoff_;
    std::string desktopProgram_;
    std::vector<Url> opened_;

    static bool isForDesktop(const Url& url);
};

}  // namespace velora::platform::ui
