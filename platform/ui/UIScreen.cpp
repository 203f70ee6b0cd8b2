/*
 * Provides the one shared screen and works out the area below the status bar.
 */
#include "platform/ui/UIScreen.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIScreen& UIScreen::mainScreen() {
    static auto* screen = new UIScreen();  // lives until exit
    return *screen;
}

CGRect UIScreen::applicationFrame() const {
    // A bar 20 points high gives 1024 x 748 from y 20.
    const CGFloat bar = UIApplication::sharedApplication().statusBarFrame().size.height;
    return {{0, bar}, {kWidth, kHeight - bar}};
}

}  // namespace velora::platform::ui
