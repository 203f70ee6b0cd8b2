#pragma once

#include <string>

#include "platform/ui/tables/UITableView.h"
#include "platform/ui/UIView.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

// What a person would read off views, as text: one line per view with its
// class, frame (in its superview), text and state, indented by depth.
// Hidden and fully transparent views and what they hold are left out.
// Main thread only.
class ScreenText {
public:
    // The text a view shows: a label's or a field's text, a button's current
    // title, a switch's "on"/"off"... Empty for views that show none.
    static std::string textOf(const UIView& view);
    // The view's class without its namespaces ("UIButton", "ProgressHUD").
    static std::string classNameOf(const UIView& view);
    // The view as a person would name it: its class and what it says.
    static std::string nameOf(const UIView& view);
    static bool isShown(const UIView& view);
    // The view and what it holds, starting at `depth` levels of indent.
    static std::string describe(const UIView& view, int depth = 0);
    // Every window, back to front, then the shown alerts and action sheets.
    static std::string describeScreen();
    // A table's sections (header and footer titles, row counts), its index
    // titles and its visible rows: the texts their cells show, joined by
    // " | ", and their state (selected, editing, a delete confirmation, the
    // accessory).
    static std::string describeTable(UITableView& table);
};

}  // namespace velora::platform::ui::testing
