#pragma once

#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// What a person reads off one view, as text: a label's or a field's text
// (a secure field's as one "*" a character), a button's current title, a
// switch's "on"/"off", a slider's or a progress bar's value, a page
// control's "page N of M", a spinner's state, an image view's image name,
// an alert's or a sheet's title. Empty for views that show none. Main
// thread only.
class ViewText {
public:
    static std::string of(const UIView& view);
    // Neither hidden nor fully transparent; what it holds may still be.
    static bool isShown(const UIView& view);
};

}  // namespace velora::platform::ui
