#pragma once

#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/foundation/Timer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// The screen shown in a window of the desktop, 1024 x 768, through SDL2:
// the picture is what ViewRenderer draws of the screen, and the window's
// input comes back as the screen's. A mouse press, drag and release are one
// finger's touch, delivered as the test driver delivers them
// (UIApplication's touch calls); over a shown alert or action sheet the
// press goes to its buttons and fields instead, and nothing beneath it gets
// it. Typed text, Return and Backspace go to the first responder through the
// keyboard (UIKeyboard).
//
// attach() serves the window from the main run loop: every kPollInterval
// the window's events are handled; the screen is drawn again after input and
// otherwise every kRefreshInterval, so changes made by timers and replies
// show within that time. Closing the window calls the close handler once.
//
// Main thread only. SDL's video part lives as long as the window.
class ScreenWindow {
public:
    static constexpr const char* kHeadlessVariable = "VELORA_HEADLESS";
    static constexpr auto kPollInterval = std::chrono::milliseconds(16);
    static constexpr auto kRefreshInterval = std::chrono::milliseconds(100);

    using CloseHandler = std::function<void()>;

    // Null without a display (no DISPLAY or WAYLAND_DISPLAY), when the
    // headless setting is "1", or when SDL cannot open a window.
    static std::unique_ptr<ScreenWindow> open();
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Whether a window may be opened here, by the environment alone.
    static bool displayAvailable();

    void attach(CloseHandler onClose);
    // Handles the events waiting now; false once the window was asked to close.
    bool pumpEvents();
    // Draws the screen into the window now.
    void redraw();
    // Where the window's top left stands on the desktop.
    SDL_Point desktopOrigin() const;

private:
    explicit ScreenWindow(SDL_Window* window);

    SDL_Window* window_;
    std::unique_ptr<BitmapContext> frame_;
    std::shared_ptr<UITouch> touch_;  // the finger down, while the mouse button is
    int modalButton_ = -1;            // the modal button pressed, while the mouse button is
    bool closed_ = false;
    bool inputSinceDraw_ = true;
    std::chrono::steady_clock::time_point lastDraw_;
    CloseHandler onClose_;
    TimerRef timer_;

    void tick();
    void handle(const SDL_Event& event);
    void mouseDown(CGPoint point, int clicks);
    void mouseMoved(CGPoint point);
    void mouseUp(CGPoint point);
    // The top shown alert or sheet under modal input, or null.
    std::shared_ptr<UIView> topModal() const;
    int modalButtonAt(const UIView& modal, CGPoint point) const;
};

}  // namespace velora::platform::ui::window
