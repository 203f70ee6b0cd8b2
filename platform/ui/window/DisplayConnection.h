#pragma once

#include <SDL.h>

#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// The connection SDL keeps to the display server for a window, as a file
// descriptor that becomes readable when events arrive. Apart, so that the
// X headers' macros stay out of the window's code.
class DisplayConnection {
public:
    // -1 where SDL's video driver is not X11.
    static int fileDescriptor(SDL_Window* window);
};

}  // namespace velora::platform::ui::window
