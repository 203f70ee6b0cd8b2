#pragma once

#include <functional>
#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The SMS sign-in form twelve seconds into its resend countdown, with a
// number and a code typed ("sms-sign-in.png"); the registration sheet on a
// device that can send text messages ("registration.png"); the recovery
// sheet's new-password screen with a password typed ("new-password.png").
// Needs no peer: nothing is sent. Main thread only.
class AccountScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& shown)>;

    // The screens are presented over the window's root controller.
    AccountScene(UIWindow& window, SceneClock& clock) : window_(window), host_(*window.rootViewController()), clock_(clock) {}

    // Writes the pictures of the whole screen and takes the screens away again.
    bool writeScreens(const Writer& write);

private:
    UIWindow& window_;
    UIViewController& host_;
    SceneClock& clock_;

    bool writeSmsSignIn(const Writer& write);
    bool writeSheets(const Writer& write);
    void settle(double seconds);
};

}  // namespace velora::screens
