/*
 * Builds one text out of the windows, alerts and action sheets on the screen and writes it when it
 * differs from the one written last. describeScreen() walks the views from each window down and
 * adds the modal views after them; tellIfChanged() puts the window's place and scale in front, so
 * that moving the window counts as a change too. told_ keeps the last text for that comparison.
 */
#include "platform/ui/window/ScreenTeller.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/foundation/Format.h"
#include "platform/ui/text/KeyboardWindow.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

namespace {

constexpr std::string_view kEnd = "velora: screen end\n";

std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

std::string textLine(CGRect rect, const std::string& text) {
    // Rounded to the nearest whole point, halves away from zero: 10.5 gives 11. The text is joined
    // on behind format() instead of passing through it, so a % in it stays a plain character.
    return format("%d %d %d %d ", static_cast<int>(std::lround(rect.origin.x)), static_cast<int>(std::lround(rect.origin.y)),
                  static_cast<int>(std::lround(rect.size.width)), static_cast<int>(std::lround(rect.size.height))) +
           oneLine(text) + "\n";
}

// An empty field shows its placeholder.
std::string shownText(const UIView& view) {
    const std::string text = ViewText::of(view);
    const auto field = dynamic_cast<const UITextField*>(&view);
    return text.empty() && field ? field->placeholder() : text;
}

void describeShown(const UIView& view, std::string& into) {
    // A view that is not shown ends its whole branch: its subviews are not visited.
    if (!ViewText::isShown(view)) return;
    const std::string text = shownText(view);
    // A view without text, or with no part in sight, gets no line of its own, but its subviews are
    // still visited.
    if (const std::optional<CGRect> shown = ScreenDamage::shownExtent(view); !text.empty() && shown) {
        into += textLine(*shown, text);
    }
    for (const auto& subview : view.subviews()) describeShown(*subview, into);
}

// Title and message both carry the alert's whole frame, and are told even when empty. Button
// rectangles are relative to the alert: one at 20, 100 in an alert at 370, 280 is told at 390,
// 380. The subviews come last, through the same walk as a window's.
void describeAlert(const UIAlertView& alert, std::string& into) {
    const CGRect frame = alert.frame();
    into += textLine(frame, alert.title());
    into += textLine(frame, alert.message());
    for (int index = 0; index < alert.numberOfButtons(); ++index) {
        const CGRect button = alert.buttonRectAtIndex(index);
        into += textLine(CGRectOffset(button, frame.origin.x, frame.origin.y), alert.buttonTitleAtIndex(index).value_or(""));
    }
    for (const auto& subview : alert.subviews()) describeShown(*subview, into);
}

// Unlike an alert's, a sheet's subviews are not walked. A missing title still gives a line, with
// an empty text.
void describeSheet(const UIActionSheet& sheet, std::string& into) {
    const CGRect frame = sheet.frame();
    into += textLine(frame, sheet.title().value_or(""));
    for (int index = 0; index < sheet.numberOfButtons(); ++index) {
        const CGRect button = sheet.buttonRectAtIndex(index);
        into += textLine(CGRectOffset(button, frame.origin.x, frame.origin.y), sheet.buttonTitleAtIndex(index).value_or(""));
    }
}

// Written whole, unbuffered, so that a reader learns the moment.
void writeOut(int output, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write() may take only a part, so the loop goes on from where it stopped. An error or a
        // zero drops what is left.
        const ssize_t written = ::write(output, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace

std::unique_ptr<ScreenTeller> ScreenTeller::fromEnvironment() {
    const char* setting = std::getenv(kVariable);
    if (!setting || std::string(setting) != "1") return nullptr;
    return std::make_unique<ScreenTeller>(STDOUT_FILENO);
}

void ScreenTeller::tellIfChanged(SDL_Point origin, int scale) {
    std::string screen = format("velora: screen at %d %d scale %d\n", origin.x, origin.y, scale) + describeScreen();
    if (screen == told_) return;
    // Kept before the write, so a text whose write fails is not tried again until the screen
    // changes.
    told_ = std::move(screen);
    writeOut(output_, told_ + std::string(kEnd));
}

std::string ScreenTeller::describeScreen() {
    std::string screen;
    for (const auto& window : UIApplication::sharedApplication().windows()) {
        // The drawn keyboard is the platform's, not the application's screen.
        if (!std::dynamic_pointer_cast<KeyboardWindow>(window)) describeShown(*window, screen);
    }
    for (const auto& alert : UIAlertView::visibleAlerts()) describeAlert(*alert, screen);
    for (const auto& sheet : UIActionSheet::visibleSheets()) describeSheet(*sheet, screen);
    return screen;
}

}  // namespace velora::platform::ui::window
