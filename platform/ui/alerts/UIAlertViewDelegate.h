#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIAlertView;

// What an alert tells its delegate, on the main thread; every operation is
// optional. A press of a button: clicked, then will- and did-dismiss with that
// button's index. A dismissal by the program: will- and did-dismiss only.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;

    virtual void alertViewClickedButtonAtIndex(UIAlertView& /*alertView*/, int /*buttonIndex*/) {}
    virtual void willPresentAlertView(UIAlertView& /*alertView*/) {}
    virtual void didPresentAlertView(UIAlertView& /*alertView*/) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView& /*alertView*/, int /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView& /*alertView*/, int /*buttonIndex*/) {}
};

}  // namespace velora::platform::ui
