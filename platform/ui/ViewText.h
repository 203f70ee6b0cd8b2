#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// What a person reads off one view, as text: a label's text and an image
// view's image name here, and what the classes above the base views read
// out through their readers: a field's text (a secure field's as one "*" a
// character), a button's current title, a switch's "on"/"off", a slider's
// or a progress bar's value, a page control's "page N of M", a spinner's
// state, an alert's or a sheet's title, a web view's page text. Empty for
// views that show none. Main thread only.
class ViewText {
public:
    // The text of a view of one class, or nothing for a view of another.
    using Reader = std::function<std::optional<std::string>(const UIView& view)>;

    static std::string of(const UIView& view);
    static void addReader(Reader reader);
    // A reader of the views of class T.
    template <class T>
    static void addReaderOf(std::function<std::string(const T& view)> read) {
        addReader([read = std::move(read)](const UIView& view) -> std::optional<std::string> {
            if (auto typed = dynamic_cast<const T*>(&view)) return read(*typed);
            return std::nullopt;
        });
    }
    // Neither hidden nor fully transparent; what it holds may still be.
    static bool isShown(const UIView& view);
};

}  // namespace velora::platform::ui
