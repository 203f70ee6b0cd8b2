#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/gestures/PointerWheel.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/window/ScreenTeller.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// The screen shown in a window of the desktop, 1024 x 768 points, through
// SDL2. The picture is what ViewRenderer draws of the screen, drawn again
// only where it changed (ScreenDamage) into a bitmap that is handed straight
// to a streaming texture of SDL's software renderer, and only when
// something changed: a still screen costs nothing. While an animation moves
// (ViewAnimations) the window draws up to kFrameRate times a second, then
// sleeps again.
//
// Input comes back as the screen's. A mouse press, drag and release are one
// finger's touch, delivered as the test driver delivers them
// (UIApplication's touch calls); over a shown alert or action sheet the press
// goes to its buttons and fields instead, and nothing beneath it gets it.
// The wheel scrolls, and pinches with Ctrl held (PointerWheel). Keys go to
// the first responder through the keyboard (UIKeyboard): typed text, Return,
// Backspace, Delete, the arrows, Home, End, Tab, Escape and Ctrl+A/C/X/V;
// an input method's composition (SDL's text-editing events) shows as marked
// text and its commit goes in as one change. While the window shows, the
// general pasteboard is the desktop's clipboard.
//
// The scale comes from VELORA_WINDOW_SCALE: 2 draws twice the pixels each
// way (the main screen's scale reads 2), for high-density displays; 1
// otherwise. attach() serves the window from the main run loop, which
// sleeps on the display's connection between events. Closing the window
// calls the close handler once; without one it terminates the application,
// which leaves through the background so that what is saved there is saved.
//
// The window drives the application's life cycle: minimised, it resigns
// active and enters the background; restored, it comes back to the
// foreground; losing and gaining the keyboard focus resigns and becomes
// active.
//
// With VELORA_TELL_FIRST_FRAME set to "1" the window prints "velora: first
// frame" on its standard output once its first picture is shown, for the
// benchmark of the application's start. With VELORA_TELL_SCREEN set to "1"
// it tells the screen as text each time it comes to rest (ScreenTeller).
//
// Main thread only. SDL's video part lives as long as the window.
class ScreenWindow {
public:
    static constexpr const char* kHeadlessVariable = "VELORA_HEADLESS";
    static constexpr const char* kScaleVariable = "VELORA_WINDOW_SCALE";
    static constexpr const char* kTellFirstFrameVariable = "VELORA_TELL_FIRST_FRAME";
    static constexpr int kFrameRate = 60;
    // How often events are fetched where the display's connection cannot be
    // watched, and for a while after a key, while an input method answers
    // on a channel of its own.
    static constexpr auto kPollInterval = std::chrono::milliseconds(16);
    static constexpr auto kKeyFollowUp = std::chrono::milliseconds(500);

    using CloseHandler = std::function<void()>;

    // The window opened in two halves, so that the screens can be built in
    // between: SDL's video and the desktop window (the display's connection
    // and its input method, the longest part of a launch) start on a thread
    // of their own, and finish() waits for them on the main thread and makes
    // the window. The main screen takes the window's scale at the start.
    class Opening {
    public:
        // Null as open() is.
        std::unique_ptr<ScreenWindow> finish();

    private:
        friend class ScreenWindow;
        struct Parts {
            SDL_Window* window = nullptr;
            SDL_Renderer* renderer = nullptr;
            SDL_Texture* texture = nullptr;
        };
        std::future<Parts> parts_;
        int scale_ = 1;
    };
    static Opening beginOpening();
    // Null without a display (no DISPLAY or WAYLAND_DISPLAY), when the
    // headless setting is "1", or when SDL cannot open a window.
    static std::unique_ptr<ScreenWindow> open();
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Whether a window may be opened here, by the environment alone.
    static bool displayAvailable();
    // The scale the environment asks for: 1 or 2.
    static int scaleFromEnvironment();

    void attach(CloseHandler onClose = nullptr);
    // Handles the events waiting now; false once the window was asked to close.
    bool pumpEvents();
    // Draws what changed into the window now.
    void redraw();
    // Where the window's top left stands on the desktop, in pixels.
    SDL_Point desktopOrigin() const;
    int scale() const { return scale_; }
    // How many times the window drew, for tests and measures.
    long frameCount() const { return frames_; }
    // Whether a frame is planned: what changed is not drawn yet.
    bool hasFramePlanned() const { return nextFrame_ != nullptr; }

private:
    class Clipboard;

    ScreenWindow(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture, int scale);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    int scale_;
    std::unique_ptr<BitmapContext> frame_;
    std::shared_ptr<Clipboard> clipboard_;
    PointerWheel wheel_;
    std::unique_ptr<ScreenTeller> teller_;
    std::shared_ptr<UITouch> touch_;  // the finger down, while the mouse button is
    int modalButton_ = -1;            // the modal button pressed, while the mouse button is
    bool closed_ = false;
    long frames_ = 0;
    CloseHandler onClose_;
    int connectionWatch_ = -1;
    // Set while this window takes SDL's events; an event that arrives
    // otherwise (pushed by a program or a thread) has the window served.
    std::atomic<bool> pumping_{false};
    std::shared_ptr<ScreenWindow*> self_;
    TimerRef poll_;
    TimerRef nextFrame_;
    std::chrono::steady_clock::time_point lastFrame_;
    std::chrono::steady_clock::time_point followKeysUntil_;
    // Set while the events behind a press wait their frame (see pumpEvents).
    TimerRef resume_;

    static int eventAdded(void* window, SDL_Event* event);
    void serve();
    void planFrame();
    void drawFrame();
    void present();
    void keepPolling();
    void holdEventsAfterPress();
    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleKey(const SDL_KeyboardEvent& key);
    void commitText(const std::string& text);
    void wheelTurned(const SDL_MouseWheelEvent& wheel);
    void placeInputMethod();
    CGPoint pointOf(int x, int y) const;
    void mouseDown(CGPoint point, int clicks);
    void mouseMoved(CGPoint point);
    void mouseUp(CGPoint point);
    // The top shown alert or sheet under modal input, or null.
    std::shared_ptr<UIView> topModal() const;
    int modalButtonAt(const UIView& modal, CGPoint point) const;
};

}  // namespace velora::platform::ui::window
