#include "Classes/session/signin/SignInSettings.h"

namespace velora::app {

SignInSettings& SignInSettings::shared() {
    static SignInSettings* const settings = new SignInSettings;
    return *settings;
}

}  // namespace velora::app
