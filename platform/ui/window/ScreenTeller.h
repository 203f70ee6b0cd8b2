#pragma once

#include <memory>
#include <string>

#include <SDL.h>

#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// The screen told as text on standard output, for a program that drives
// the window from outside as a person would (the application's run under
// Xvfb in the tests): with VELORA_TELL_SCREEN set to "1", each time the
// window comes to rest showing other texts, or the same ones elsewhere,
// than it told last, it writes
//   velora: screen at X Y scale S
//   x y width height text
//   ...
//   velora: screen end
// X and Y being the window's top left on the desktop in pixels, and one
// line for each view that shows a text (ViewText; a secure field's as
// stars, an empty field's placeholder) with the part of it that shows, in
// whole points of the screen, back to front; then each shown alert (title,
// message, buttons) and action sheet (title, buttons). Line ends within a
// text are written as "\n". Main thread only.
class ScreenTeller {
public:
    static constexpr const char* kVariable = "VELORA_TELL_SCREEN";

    // One that writes to standard output, or null unless the variable asks
    // for it.
    static std::unique_ptr<ScreenTeller> fromEnvironment();
    // Writes to the descriptor, which stays the caller's.
    explicit ScreenTeller(int output) : output_(output) {}

    void tellIfChanged(SDL_Point origin, int scale);

private:
    int output_;
    std::string told_;

    static std::string describeScreen();
};

}  // namespace velora::platform::ui::window
