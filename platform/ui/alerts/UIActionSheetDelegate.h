#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIActionSheet;

// What an action sheet tells its delegate, on the main thread; every
// operation is optional. A press of a button: clicked, then will- and
// did-dismiss with that button's index. A dismissal by the program: will-
// and did-dismiss only.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;

    virtual void actionSheetClickedButtonAtIndex(UIActionSheet& /*actionSheet*/, int /*buttonIndex*/) {}
    virtual void willPresentActionSheet(UIActionSheet& /*actionSheet*/) {}
    virtual void didPresentActionSheet(UIActionSheet& /*actionSheet*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet& /*actionSheet*/, int /*buttonIndex*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet& /*actionSheet*/, int /*buttonIndex*/) {}
};

}  // namespace velora::platform::ui
