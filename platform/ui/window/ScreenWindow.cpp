/*
 * Joins an SDL window to the main run loop in both directions. Outward, damage plans a frame,
 * drawFrame() has the changed areas drawn into a bitmap, and their pixels go through a texture to
 * the window. Inward, the display's connection, a poll timer or an event watch leads to serve(),
 * which empties SDL's queue and turns events into touches, keys and life cycle calls. The window
 * opens in two steps, with SDL's start on another thread, and needs attach() before the run loop
 * serves it. Three timers, nextFrame_, poll_ and resume_, decide when work happens, and closed_
 * ends it.
 */
#include "platform/ui/window/ScreenWindow.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/text/UITextInput.h"
#include "platform/ui/UIView.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/window/DisplayConnection.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

namespace {

constexpr const char* kTitle = "Velora";
// Integer division: 1,000,000 / 60 gives 16,666 microseconds.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / ScreenWindow::kFrameRate);

// A variable that is set but empty counts as not set.
bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Written unbuffered, so that a reader learns the moment of the frame.
void tellFirstFrame() {
    const char* setting = std::getenv(ScreenWindow::kTellFirstFrameVariable);
    if (!setting || std::string(setting) != "1") return;
    constexpr std::string_view kLine = "velora: first frame\n";
    (void)!write(STDOUT_FILENO, kLine.data(), kLine.size());
}

using SteadyClock = std::chrono::steady_clock;

}  // namespace

// The desktop's clipboard, through SDL.
class ScreenWindow::Clipboard : public UIPasteboard::Clipboard {
public:
    std::optional<std::string> text() const override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        // SDL hands over a buffer that the caller must release with SDL_free, so the text is
        // copied out first.
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
    void setText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
};

bool ScreenWindow::displayAvailable() {
    if (const char* headless = std::getenv(kHeadlessVariable); headless && std::string(headless) == "1") return false;
    return variableSet("DISPLAY") || variableSet("WAYLAND_DISPLAY");
}

int ScreenWindow::scaleFromEnvironment() {
    const char* scale = std::getenv(kScaleVariable);
    return scale && std::string(scale) == "2" ? 2 : 1;
}

std::unique_ptr<ScreenWindow> ScreenWindow::open() { return beginOpening().finish(); }

// An Opening returned early has no valid future, which is how finish() knows that there is no
// window to wait for.
ScreenWindow::Opening ScreenWindow::beginOpening() {
    assertMainThread();
    Opening opening;
    if (!displayAvailable()) return opening;
    opening.scale_ = scaleFromEnvironment();
    // Set before the thread starts, so that whatever is built between the two halves already sees
    // the window's scale; finish() puts it back to 1 when the window fails.
    UIScreen::mainScreen().setScale(opening.scale_);
    const CGSize size = UIScreen::mainScreen().bounds().size;
    // The window is measured in pixels, the screen in points: 1024 x 768 at scale 2 asks for 2048
    // x 1536.
    const int width = static_cast<int>(size.width) * opening.scale_;
    const int height = static_cast<int>(size.height) * opening.scale_;
    // The thread gets the sizes by value and does not touch the main screen. A future from
    // std::async waits in its destructor, so dropping an Opening without finish() still blocks
    // until the thread is done.
    opening.parts_ = std::async(std::launch::async, [width, height] {
        Opening::Parts parts;
        // The picture is drawn by the process itself: no OpenGL behind the
        // window, which is software (and slow to start) on many displays.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // The text fields show an input method's composition themselves.
        SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
        SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return parts;
        // Each step runs only if the one before it succeeded, so a texture means that all three
        // parts exist.
        parts.window = SDL_CreateWindow(kTitle, 0, 0, width, height, SDL_WINDOW_SHOWN);
        parts.renderer = parts.window ? SDL_CreateRenderer(parts.window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        parts.texture = parts.renderer ? SDL_CreateTexture(parts.renderer, SDL_PIXELFORMAT_ARGB8888,
                                                           SDL_TEXTUREACCESS_STREAMING, width, height)
                                       : nullptr;
        if (parts.texture) return parts;
        // Undone in the reverse order of creation. The empty Parts returned afterwards keeps
        // finish() from seeing pointers to destroyed objects.
        if (parts.renderer) SDL_DestroyRenderer(parts.renderer);
        if (parts.window) SDL_DestroyWindow(parts.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Opening::Parts{};
    });
    return opening;
}

std::unique_ptr<ScreenWindow> ScreenWindow::Opening::finish() {
    assertMainThread();
    if (!parts_.valid()) return nullptr;
    // Blocks until the thread is done. get() also empties the future, so a second finish() answers
    // null.
    const Parts parts = parts_.get();
    if (!parts.texture) {
        UIScreen::mainScreen().setScale(1);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach. From here the window
    // owns the three SDL objects and destroys them in its destructor.
    return std::unique_ptr<ScreenWindow>(new ScreenWindow(parts.window, parts.renderer, parts.texture, scale_));
}

ScreenWindow::ScreenWindow(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture, int scale)
    : window_(window),
      renderer_(renderer),
      texture_(texture),
      scale_(scale),
      frame_(BitmapContext::create(UIScreen::mainScreen().bounds().size, true, scale)),
      clipboard_(std::make_shared<Clipboard>()),
      teller_(ScreenTeller::fromEnvironment()) {
    // The texture's pixels replace what is there, with no blending by their alpha.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    UIScreen::mainScreen().setScale(scale);
    UIPasteboard::generalPasteboard().setClipboard(clipboard_);
    // Changes are recorded from here on, but nothing plans a frame for them until attach() sets
    // the observer; its first planFrame() picks them up.
    ScreenDamage::shared().setTracking(true);
    // SDL sends typed text as SDL_TEXTINPUT events only while text input is started.
    SDL_StartTextInput();
}

ScreenWindow::~ScreenWindow() {
    // self_ is set only by attach(), so it also tells whether the event watch was added. The watch
    // goes first, since eventAdded() reads self_; after the reset, calls already posted to the
    // main loop find their weak pointer expired and do nothing.
    if (self_) SDL_DelEventWatch(eventAdded, this);
    self_.reset();
    ScreenDamage::shared().setObserver(nullptr);
    ScreenDamage::shared().setTracking(false);
    UIPasteboard::generalPasteboard().setClipboard(nullptr);
    UIScreen::mainScreen().setScale(1);
    if (connectionWatch_ >= 0) RunLoop::main().unwatch(connectionWatch_);
    // The timers' callbacks hold this window's bare address, so none may fire after it is gone.
    // The same goes for the observer and the connection's watch above.
    for (TimerRef* timer : {&poll_, &nextFrame_, &resume_}) {
        if (*timer) (*timer)->invalidate();
    }
    wheel_.endPinch();
    // A finger still down is cancelled instead of ended, so that the application is not left with
    // a touch that gets no release.
    if (touch_) UIApplication::sharedApplication().cancelTouch(touch_);
    SDL_StopTextInput();
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last part of SDL in use lets SDL go altogether, D-Bus included.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void ScreenWindow::attach(CloseHandler onClose) {
    onClose_ = std::move(onClose);
    // Holds the window's address, not the window: it owns nothing and only lets posted calls ask
    // whether the window still lives. It must be set before the event watch is added, because
    // eventAdded() may run at once on another thread.
    self_ = std::make_shared<ScreenWindow*>(this);
    SDL_AddEventWatch(eventAdded, this);
    ScreenDamage::shared().setObserver([this] { planFrame(); });
    if (const int fd = DisplayConnection::fileDescriptor(window_); fd >= 0) {
        connectionWatch_ = RunLoop::main().watch(fd, POLLIN, [this](short) { serve(); });
    } else {
        // With no connection to watch, connectionWatch_ stays -1, and serve() then leaves the poll
        // timer running for good.
        keepPolling();
    }
    // Events that came before the watch, and the first picture.
    serve();
    planFrame();
}

int ScreenWindow::eventAdded(void* window, SDL_Event* /*event*/) {
    auto* self = static_cast<ScreenWindow*>(window);
    // Events that this window's own SDL_PumpEvents() adds are read by the loop right behind it, so
    // no further call is posted for them.
    if (self->pumping_.load()) return 1;
    // Any thread: the main loop serves the window, if it is still there.
    std::weak_ptr<ScreenWindow*> alive = self->self_;
    RunLoop::main().post([alive] {
        if (auto window = alive.lock()) (*window)->serve();
    });
    return 1;
}

void ScreenWindow::serve() {
    if (closed_) return;
    if (!pumpEvents()) {
        // The handler is moved out of onClose_ before it runs, so it can be called only once.
        if (auto handler = std::exchange(onClose_, nullptr)) {
            handler();
        } else {
            UIApplication::sharedApplication().terminate();
        }
        return;
    }
    const bool following = SteadyClock::now() < followKeysUntil_;
    // Polling stops only when the connection is watched and the time after the last key is over.
    // Without a connection the timer is the only regular source of events.
    if (poll_ && connectionWatch_ >= 0 && !following) {
        poll_->invalidate();
        poll_.reset();
    }
}

void ScreenWindow::keepPolling() {
    // Each call moves the deadline, while a running timer is kept: keys at 0 and 300 ms keep the
    // polling going until 800 ms at least.
    followKeysUntil_ = SteadyClock::now() + kKeyFollowUp;
    if (poll_) return;
    poll_ = RunLoop::main().addTimer(kPollInterval, true, [this](Timer&) { serve(); });
}

bool ScreenWindow::pumpEvents() {
    // While a press waits for its frame, the events behind it stay in SDL's queue, in their order;
    // the timer's serve() takes them up again.
    if (resume_) return !closed_;
    pumping_ = true;
    SDL_PumpEvents();
    pumping_ = false;
    SDL_Event event;
    // Text that comes in several events at once (a long commit of an input
    // method) goes in as one change.
    std::string typed;
    // SDL_PeepEvents only takes what is already queued. SDL_PollEvent could pump by itself,
    // outside the stretch that pumping_ marks.
    while (!closed_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_TEXTINPUT) {
            typed += event.text.text;
            continue;
        }
        // Gathered text goes in before the next event of another kind, which keeps the order of
        // typing: "ab", Return, "c" inserts "ab", presses Return, then inserts "c".
        if (!typed.empty()) commitText(std::exchange(typed, {}));
        handle(event);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            holdEventsAfterPress();
            break;
        }
    }
    if (!typed.empty()) commitText(typed);
    return !closed_;
}

// A press and its release that come in together (a touchpad's tap, a
// synthetic click) are served a frame apart, as a finger's would be: what
// the press set going for a moment, a long press's timer, runs between.
void ScreenWindow::holdEventsAfterPress() {
    resume_ = RunLoop::main().performAfter(kFrameInterval, [this] {
        // Cleared first, because pumpEvents() takes no events while resume_ is set.
        resume_.reset();
        serve();
    });
}

void ScreenWindow::planFrame() {
    // A frame already planned covers later changes too, so many damage reports before it lead to
    // one drawing.
    if (nextFrame_ || closed_) return;
    const auto now = SteadyClock::now();
    // A last frame begun 5 ms ago puts the next one about 11.7 ms from now; one begun 40 ms ago
    // makes it due at once. Taking the later of the two keeps the delay from going negative.
    const auto due = std::max(now, lastFrame_ + kFrameInterval);
    nextFrame_ = RunLoop::main().performAfter(std::chrono::duration_cast<Duration>(due - now), [this] { drawFrame(); });
}

void ScreenWindow::drawFrame() {
    // Cleared before the drawing, so that changes reported while it runs can plan the next frame.
    // The time is taken here as well, which spaces frames from start to start, whatever the
    // drawing takes.
    nextFrame_.reset();
    lastFrame_ = SteadyClock::now();
    // Asked before drawing: a motion that ends while its frame is drawn gets
    // one frame more, which shows where it stopped.
    const bool moving = ViewAnimations::shared().isMoving();
    redraw();
    if (moving) {
        planFrame();
    } else if (teller_) {
        // Told only when nothing moves, so that the text describes a screen at rest and not the
        // steps of an animation.
        teller_->tellIfChanged(desktopOrigin(), scale_);
    }
    placeInputMethod();
    // Drawing talks to the display and may have taken its events in.
    serve();
}

void ScreenWindow::redraw() {
    // Layout comes before collecting, since it may move views and so add to the damage.
    ViewRenderer::layoutScreen();
    const std::vector<CGRect> area = ScreenDamage::shared().collect();
    // Without damage nothing is presented and frames_ does not grow, so frameCount() counts real
    // drawings only.
    if (area.empty() || !frame_) return;
    ViewRenderer::drawScreen(frame_->context(), area);
    Bitmap& pixels = frame_->bitmap();
    // Cairo may hold back drawing; the flush completes it before the pixels are read directly.
    cairo_surface_flush(pixels.surface());
    for (const CGRect& rect : area) {
        // Edges are rounded outward so that pixels covered in part are included, then clipped to
        // the bitmap. At scale 2, a rectangle from x 10.25 with width 5.5 spans 20.5 to 31.5 and
        // copies pixels 20 up to 32, a width of 12.
        const int left = std::max(0, static_cast<int>(std::floor(rect.origin.x * scale_)));
        const int top = std::max(0, static_cast<int>(std::floor(rect.origin.y * scale_)));
        const int right = std::min(pixels.width(), static_cast<int>(std::ceil(CGRectGetMaxX(rect) * scale_)));
        const int bottom = std::min(pixels.height(), static_cast<int>(std::ceil(CGRectGetMaxY(rect) * scale_)));
        if (right <= left || bottom <= top) continue;
        const SDL_Rect part{left, top, right - left, bottom - top};
        // The stride is that of the whole bitmap, not of the part, so that SDL steps from one row
        // of the part to the next.
        SDL_UpdateTexture(texture_, &part, pixels.row(top) + left, pixels.stride());
    }
    ++frames_;
    present();
    if (frames_ == 1) tellFirstFrame();
}

void ScreenWindow::present() {
    // The whole texture is copied even after a small change, because SDL does not promise that the
    // back buffer keeps its contents after a present.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void ScreenWindow::placeInputMethod() {
    auto view = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    // Only a first responder that is a view and takes text has a place to tell; otherwise the last
    // rectangle stays.
    if (!view || !dynamic_cast<UITextInput*>(view.get())) return;
    const auto place = ScreenDamage::shownExtent(*view);
    if (!place) return;
    // From points to window pixels, so that an input method can open its list of candidates beside
    // the text.
    SDL_Rect rect{static_cast<int>(place->origin.x * scale_), static_cast<int>(place->origin.y * scale_),
                  static_cast<int>(place->size.width * scale_), static_cast<int>(place->size.height * scale_)};
    SDL_SetTextInputRect(&rect);
}

// The 1.0 makes the division a floating one: pixel 301 at scale 2 is point 150.5, not 150.
CGPoint ScreenWindow::pointOf(int x, int y) const { return {1.0 * x / scale_, 1.0 * y / scale_}; }

void ScreenWindow::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: closed_ = true; return;
        case SDL_WINDOWEVENT: handleWindowEvent(event.window); return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) mouseDown(pointOf(event.button.x, event.button.y), event.button.clicks);
            return;
        case SDL_MOUSEMOTION:
            // Motion counts only with the left button held; a pointer that merely hovers is no
            // finger.
            if (event.motion.state & SDL_BUTTON_LMASK) mouseMoved(pointOf(event.motion.x, event.motion.y));
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) mouseUp(pointOf(event.button.x, event.button.y));
            return;
        case SDL_MOUSEWHEEL: wheelTurned(event.wheel); return;
        case SDL_TEXTEDITING:
            keepPolling();
            UIKeyboard::shared().setMarkedText(event.edit.text);
            return;
#if SDL_VERSION_ATLEAST(2, 0, 22)
        case SDL_TEXTEDITING_EXT:
            keepPolling();
            UIKeyboard::shared().setMarkedText(event.editExt.text ? event.editExt.text : "");
            // The text of an extended event is allocated by SDL and belongs to whoever takes the
            // event, so it is freed here once the keyboard has been given it.
            SDL_free(event.editExt.text);
            return;
#endif
        case SDL_KEYDOWN: handleKey(event.key); return;
        case SDL_KEYUP:
            // Letting go of either Ctrl key ends the pinch, since the wheel has no release of its
            // own to mark it.
            if (event.key.keysym.sym == SDLK_LCTRL || event.key.keysym.sym == SDLK_RCTRL) wheel_.endPinch();
            return;
        default: return;
    }
}

void ScreenWindow::handleWindowEvent(const SDL_WindowEvent& event) {
    UIApplication& application = UIApplication::sharedApplication();
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; return;
        // What the desktop lost of the window comes back from the texture.
        case SDL_WINDOWEVENT_EXPOSED: present(); return;
        case SDL_WINDOWEVENT_MINIMIZED: application.enterBackground(); return;
        case SDL_WINDOWEVENT_RESTORED: application.enterForeground(); return;
        case SDL_WINDOWEVENT_FOCUS_LOST: application.resignActive(); return;
        case SDL_WINDOWEVENT_FOCUS_GAINED: application.becomeActive(); return;
        default: return;
    }
}

void ScreenWindow::handleKey(const SDL_KeyboardEvent& key) {
    using Key = UIKeyboard::Key;
    keepPolling();
    UIKeyboard& keyboard = UIKeyboard::shared();
    // With Ctrl held the method returns even for keys it does not list, so Ctrl+Left does not move
    // the cursor as a plain Left. Ordinary characters do not come through here but as text events.
    if (key.keysym.mod & KMOD_CTRL) {
        switch (key.keysym.sym) {
            case SDLK_a: keyboard.pressKey(Key::SelectAll); break;
            case SDLK_c: keyboard.pressKey(Key::Copy); break;
            case SDLK_x: keyboard.pressKey(Key::Cut); break;
            case SDLK_v: keyboard.pressKey(Key::Paste); break;
            default: break;
        }
        return;
    }
    switch (key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: keyboard.pressReturn(); break;
        case SDLK_BACKSPACE: keyboard.pressDelete(); break;
        case SDLK_DELETE: keyboard.pressKey(Key::ForwardDelete); break;
        case SDLK_LEFT: keyboard.pressKey(Key::Left); break;
        case SDLK_RIGHT: keyboard.pressKey(Key::Right); break;
        case SDLK_UP: keyboard.pressKey(Key::Up); break;
        case SDLK_DOWN: keyboard.pressKey(Key::Down); break;
        case SDLK_HOME: keyboard.pressKey(Key::Home); break;
        case SDLK_END: keyboard.pressKey(Key::End); break;
        case SDLK_TAB: keyboard.pressKey(Key::Tab); break;
        case SDLK_ESCAPE: keyboard.pressKey(Key::Escape); break;
        default: break;
    }
}

void ScreenWindow::commitText(const std::string& text) {
    keepPolling();
    UIKeyboard::shared().insertText(text);
}

void ScreenWindow::wheelTurned(const SDL_MouseWheelEvent& wheel) {
    // Under a modal view the wheel does nothing, so what lies beneath cannot be scrolled or
    // pinched.
    if (topModal()) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const CGPoint at = pointOf(x, y);
    // A flipped wheel reports both directions with the opposite sign; multiplying by -1 turns them
    // back. A preciseY of -1, flipped, becomes an up of 1.
    const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    const CGFloat across = flip * wheel.preciseX;
    const CGFloat up = flip * wheel.preciseY;
    if (SDL_GetModState() & KMOD_CTRL) {
        wheel_.pinch(at, up);
    } else {
        // Turned away from the user, the wheel shows what lies above.
        wheel_.scroll(at, {across, -up});
    }
}

// Action sheets go before alerts, and within each kind the last in the list is taken as the top
// one.
std::shared_ptr<UIView> ScreenWindow::topModal() const {
    const auto sheets = UIActionSheet::visibleSheets();
    if (!sheets.empty()) return sheets.back();
    const auto alerts = UIAlertView::visibleAlerts();
    if (!alerts.empty()) return alerts.back();
    return nullptr;
}

int ScreenWindow::modalButtonAt(const UIView& modal, CGPoint point) const {
    // Buttons are looked up in the modal view's own coordinates, so the frame's origin is taken
    // off first.
    const CGPoint local{point.x - modal.frame().origin.x, point.y - modal.frame().origin.y};
    if (auto alert = dynamic_cast<const UIAlertView*>(&modal)) return alert->buttonIndexAtPoint(local);
    if (auto sheet = dynamic_cast<const UIActionSheet*>(&modal)) return sheet->buttonIndexAtPoint(local);
    return -1;
}

void ScreenWindow::mouseDown(CGPoint point, int clicks) {
    if (auto modal = topModal()) {
        // The button is only remembered here; mouseUp() decides whether it is tapped. A press
        // beside the buttons stores -1.
        modalButton_ = modalButtonAt(*modal, point);
        const CGPoint local{point.x - modal->frame().origin.x, point.y - modal->frame().origin.y};
        // A hit on the modal view itself is not a field, so only a view inside it is asked to take
        // the focus.
        if (auto field = modal->hitTest(local); field && field != modal) field->becomeFirstResponder();
        return;
    }
    touch_ = UIApplication::sharedApplication().beginTouch(point, clicks);
}

void ScreenWindow::mouseMoved(CGPoint point) {
    if (touch_) UIApplication::sharedApplication().moveTouch(touch_, point);
}

void ScreenWindow::mouseUp(CGPoint point) {
    if (touch_) {
        // A touch is ended even if an alert or sheet has appeared since the press. touch_ is
        // already null while endTouch() runs, so code it calls finds no finger down.
        UIApplication::sharedApplication().endTouch(std::exchange(touch_, nullptr));
        return;
    }
    const int pressed = std::exchange(modalButton_, -1);
    auto modal = topModal();
    if (!modal) return;
    const bool inside = CGRectContainsPoint(modal->frame(), point);
    // A tap needs press and release on the same button. Pressing button 1 and letting go on button
    // 0 does nothing.
    if (pressed >= 0 && modalButtonAt(*modal, point) == pressed) {
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(modal)) alert->tapButtonAtIndex(pressed);
        if (auto sheet = std::dynamic_pointer_cast<UIActionSheet>(modal)) sheet->tapButtonAtIndex(pressed);
    } else if (!inside) {
        // Letting go outside the frame counts for sheets only, even when the press began on one of
        // the sheet's buttons; an alert stays as it is.
        if (auto sheet = std::dynamic_pointer_cast<UIActionSheet>(modal)) sheet->tapOutside();
    }
}

SDL_Point ScreenWindow::desktopOrigin() const {
    SDL_Point origin{0, 0};
    SDL_GetWindowPosition(window_, &origin.x, &origin.y);
    return origin;
}

}  // namespace velora::platform::ui::window
