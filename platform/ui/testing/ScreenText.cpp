/*
 * Turns the view tree and what is open on screen into plain text, one line per shown view,
 * indented by depth, with class, frame, text and state words. What counts as shown and what a
 * view's text is come from ViewText, so the screen dump, the table dump and the names LayoutCheck
 * puts in its findings agree on both. The screen dump walks the application's windows first, then
 * visible alerts and action sheets. The table dump goes by section and row instead of by view.
 * Nothing is kept between calls.
 */
#include "platform/ui/testing/ScreenText.h"

#include <memory>
#include <vector>

#include "platform/foundation/Format.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/text/KeyboardWindow.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// The state words of a table's row, each with a leading blank.
std::string cellStateOf(const UITableViewCell& cell) {
    std::string state;
    if (cell.isSelected()) state += " selected";
    if (cell.isEditing()) state += " editing";
    if (cell.showingDeleteConfirmation()) state += " confirming-delete";
    // A custom accessory view is shown in place of the accessory type, so the type's word would
    // name something that is not on the row.
    if (cell.accessoryView()) return state;
    switch (cell.accessoryType()) {
        case UITableViewCellAccessoryType::None: break;
        case UITableViewCellAccessoryType::DisclosureIndicator: state += " disclosure"; break;
        case UITableViewCellAccessoryType::DetailDisclosureButton: state += " detail-disclosure"; break;
        case UITableViewCellAccessoryType::Checkmark: state += " checkmark"; break;
    }
    return state;
}

// The texts a view and what it holds show, in order.
void collectTexts(const UIView& view, std::vector<std::string>& into) {
    // A hidden view ends the walk here, so texts of its subviews are left out even if those are
    // not hidden themselves.
    if (!ScreenText::isShown(view)) return;
    if (std::string text = ScreenText::textOf(view); !text.empty()) into.push_back(std::move(text));
    for (const auto& subview : view.subviews()) collectTexts(*subview, into);
}

// The state words of a view, each with a leading blank.
std::string stateOf(const UIView& view) {
    std::string state;
    if (auto control = dynamic_cast<const UIControl*>(&view)) {
        if (!control->isEnabled()) state += " disabled";
        if (control->isSelected()) state += " selected";
        if (control->isHighlighted()) state += " highlighted";
    }
    if (auto field = dynamic_cast<const UITextField*>(&view)) {
        if (!field->placeholder().empty()) state += " placeholder=" + inQuotes(field->placeholder());
        if (field->isEditing()) state += " editing";
    }
    // A text field has already reported its editing above; without this exclusion the word could
    // appear twice for it.
    if (view.isFirstResponder() && !dynamic_cast<const UITextField*>(&view)) state += " editing";
    if (auto window = dynamic_cast<const UIWindow*>(&view); window && window->isKeyWindow()) state += " key";
    if (auto cell = dynamic_cast<const UITableViewCell*>(&view)) state += cellStateOf(*cell);
    if (view.tag() != 0) state += format(" tag=%d", view.tag());
    if (!view.accessibilityLabel().empty()) state += " label=" + inQuotes(view.accessibilityLabel());
    return state;
}

}  // namespace

// typeid on a reference to a polymorphic object gives its runtime class, so a UILabel passed as
// UIView is named as a label.
std::string ScreenText::classNameOf(const UIView& view) { return unqualifiedClassName(typeid(view)); }

std::string ScreenText::nameOf(const UIView& view) {
    std::string name = classNameOf(view);
    if (std::string text = textOf(view); !text.empty()) name += " \"" + text + "\"";
    return name;
}

std::string ScreenText::textOf(const UIView& view) { return ViewText::of(view); }

bool ScreenText::isShown(const UIView& view) { return ViewText::isShown(view); }

// Writes the view's line, then recurses into its subviews in order, one level deeper. A hidden
// view gives an empty string, not a blank line, so callers can append the result as it is.
std::string ScreenText::describe(const UIView& view, int depth) {
    if (!isShown(view)) return "";
    // Two blanks per level: depth 2 indents by four. Depth must not be negative, since the cast
    // would turn it into a huge length.
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += classNameOf(view) + " " + NSStringFromCGRect(view.frame());
    if (std::string text = textOf(view); !text.empty()) line += " " + inQuotes(text);
    line += stateOf(view) + "\n";
    for (const auto& subview : view.subviews()) line += describe(*subview, depth + 1);
    return line;
}

std::string ScreenText::describeTable(UITableView& table) {
    // Cells and paths are matched by position below: cells[i] is taken as the row at paths[i], so
    // both are read together, before anything else is asked of the table.
    const auto cells = table.visibleCells();
    const auto paths = table.indexPathsForVisibleRows();
    std::string text = format("table %d sections", table.numberOfSections());
    if (!table.sectionIndexTitles().empty()) {
        text += " index";
        for (const auto& title : table.sectionIndexTitles()) text += " " + title;
    }
    text += "\n";
    auto dataSource = table.dataSource();
    for (int section = 0; section < table.numberOfSections(); ++section) {
        text += format("section %d", section);
        // Without a data source the section line simply has no title.
        if (dataSource) {
            if (auto title = dataSource->tableViewTitleForHeaderInSection(table, section))
                text += " " + inQuotes(*title);
        }
        // This counts the section's rows in total, while the lines below cover only the visible
        // ones; a section scrolled out of view still gets its heading.
        text += format(" %d rows\n", table.numberOfRowsInSection(section));
        for (std::size_t index = 0; index < paths.size(); ++index) {
            // Skipping instead of filtering the list keeps index valid for cells as well.
            if (paths[index].section() != section) continue;
            std::vector<std::string> texts;
            collectTexts(*cells[index], texts);
            std::string joined;
            // Collected texts are never empty, so joined is empty only before the first part:
            // "Name" and "Ann" give "Name | Ann".
            for (const auto& part : texts) joined += (joined.empty() ? "" : " | ") + part;
            // Only the row's own state words are added here; tags, accessibility labels and the
            // state of controls inside the cell appear in describe, not in this dump.
            text += "  " + paths[index].description() + " " + inQuotes(joined) + cellStateOf(*cells[index]) + "\n";
        }
    }
    return text;
}

std::string ScreenText::describeScreen() {
    std::string screen;
    for (const auto& window : UIApplication::sharedApplication().windows()) {
        // The drawn keyboard is the platform's, not the application's screen.
        if (!std::dynamic_pointer_cast<KeyboardWindow>(window)) screen += describe(*window);
    }
    for (const auto& alert : UIAlertView::visibleAlerts()) {
        screen += "alert " + inQuotes(alert->title()) + " " + inQuotes(alert->message());
        for (int index = 0; index < alert->numberOfButtons(); ++index) {
            screen += " [" + alert->buttonTitleAtIndex(index).value_or("") + "]";
        }
        screen += "\n";
        // Depth 1 sets the alert's subviews under its heading line. Sheets below get only their
        // title and buttons.
        for (const auto& subview : alert->subviews()) screen += describe(*subview, 1);
    }
    for (const auto& sheet : UIActionSheet::visibleSheets()) {
        screen += "sheet " + inQuotes(sheet->title().value_or(""));
        for (int index = 0; index < sheet->numberOfButtons(); ++index) {
            // A missing title leaves empty brackets, so the button's position in the list stays
            // readable.
            screen += " [" + sheet->buttonTitleAtIndex(index).value_or("") + "]";
        }
        screen += "\n";
    }
    return screen;
}

}  // namespace velora::platform::ui::testing
