#include "platform/ui/window/DisplayConnection.h"

// Last: it brings Xlib's macros (None, Bool, Status).
#include <SDL_syswm.h>

namespace velora::platform::ui::window {

int DisplayConnection::fileDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        return ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
    return -1;
}

}  // namespace velora::platform::ui::window
