#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// What a person reads off one view, as text: a label's or a field's text
// (a secure field's as one "*" a character), a button's current title, a
// switch's "on"/"off", a slider's or a progress bar's value, a page
// control's "page N of M", a spinner's state, an image view's image name,
// an alert's or a sheet's title, and what the views of the parts above the
// toolkit read out through their readers (a web view's page text). Empty
// for views that show none. Main thread only.
class ViewText {
public:
    // The text of a view of one class, or nothing for a view of another.
    using Reader = std::function<std::optional<std::string>(const UIView& view)>;

    static std::string of(const UIView& view);
    static void addReader(Reader reader);
    // Neither hidden nor fully transparent; what it holds may still be.
    static bool isShown(const UIView& view);
};

}  // namespace velora::platform::ui
