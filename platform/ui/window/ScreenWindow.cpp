#include "platform/ui/window/ScreenWindow.h"

#include <cstdlib>
#include <algorithm>
#include <string>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

namespace {

constexpr const char* kTitle = "Velora";

bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool ScreenWindow::displayAvailable() {
    if (const char* headless = std::getenv(kHeadlessVariable); headless && std::string(headless) == "1") return false;
    return variableSet("DISPLAY") || variableSet("WAYLAND_DISPLAY");
}

std::unique_ptr<ScreenWindow> ScreenWindow::open() {
    assertMainThread();
    if (!displayAvailable()) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    const CGSize size = UIScreen::mainScreen().bounds().size;
    SDL_Window* window = SDL_CreateWindow(kTitle, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height),
                                          SDL_WINDOW_SHOWN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<ScreenWindow>(new ScreenWindow(window));
}

ScreenWindow::ScreenWindow(SDL_Window* window)
    : window_(window), frame_(BitmapContext::create(UIScreen::mainScreen().bounds().size, true, 1)) {
    SDL_StartTextInput();
}

ScreenWindow::~ScreenWindow() {
    if (timer_) timer_->invalidate();
    if (touch_) UIApplication::sharedApplication().cancelTouch(touch_);
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last part of SDL in use lets SDL go altogether, D-Bus included.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void ScreenWindow::attach(CloseHandler onClose) {
    onClose_ = std::move(onClose);
    timer_ = RunLoop::main().addTimer(kPollInterval, true, [this](Timer&) { tick(); });
}

void ScreenWindow::tick() {
    if (!pumpEvents()) {
        timer_->invalidate();
        if (auto handler = std::exchange(onClose_, nullptr)) handler();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (inputSinceDraw_ || now - lastDraw_ >= kRefreshInterval) redraw();
}

bool ScreenWindow::pumpEvents() {
    SDL_Event event;
    while (!closed_ && SDL_PollEvent(&event)) handle(event);
    return !closed_;
}

void ScreenWindow::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: closed_ = true; return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            inputSinceDraw_ = true;
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) mouseDown({1.0 * event.button.x, 1.0 * event.button.y}, event.button.clicks);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK) mouseMoved({1.0 * event.motion.x, 1.0 * event.motion.y});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) mouseUp({1.0 * event.button.x, 1.0 * event.button.y});
            break;
        case SDL_TEXTINPUT: UIKeyboard::shared().typeText(event.text.text); break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                UIKeyboard::shared().pressReturn();
            } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                UIKeyboard::shared().pressDelete();
            }
            break;
        default: return;
    }
    inputSinceDraw_ = true;
}

std::shared_ptr<UIView> ScreenWindow::topModal() const {
    const auto sheets = UIActionSheet::visibleSheets();
    if (!sheets.empty()) return sheets.back();
    const auto alerts = UIAlertView::visibleAlerts();
    if (!alerts.empty()) return alerts.back();
    return nullptr;
}

int ScreenWindow::modalButtonAt(const UIView& modal, CGPoint point) const {
    const CGPoint local{point.x - modal.frame().origin.x, point.y - modal.frame().origin.y};
    if (auto alert = dynamic_cast<const UIAlertView*>(&modal)) return alert->buttonIndexAtPoint(local);
    if (auto sheet = dynamic_cast<const UIActionSheet*>(&modal)) return sheet->buttonIndexAtPoint(local);
    return -1;
}

void ScreenWindow::mouseDown(CGPoint point, int clicks) {
    if (auto modal = topModal()) {
        modalButton_ = modalButtonAt(*modal, point);
        const CGPoint local{point.x - modal->frame().origin.x, point.y - modal->frame().origin.y};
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
        UIApplication::sharedApplication().endTouch(std::exchange(touch_, nullptr));
        return;
    }
    const int pressed = std::exchange(modalButton_, -1);
    auto modal = topModal();
    if (!modal) return;
    const bool inside = CGRectContainsPoint(modal->frame(), point);
    if (pressed >= 0 && modalButtonAt(*modal, point) == pressed) {
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(modal)) alert->tapButtonAtIndex(pressed);
        if (auto sheet = std::dynamic_pointer_cast<UIActionSheet>(modal)) sheet->tapButtonAtIndex(pressed);
    } else if (!inside) {
        if (auto sheet = std::dynamic_pointer_cast<UIActionSheet>(modal)) sheet->tapOutside();
    }
}

void ScreenWindow::redraw() {
    inputSinceDraw_ = false;
    lastDraw_ = std::chrono::steady_clock::now();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!frame_ || !surface) return;
    GraphicsContext& context = frame_->context();
    context.clearRect(UIScreen::mainScreen().bounds());
    ViewRenderer::drawScreen(context);
    const std::optional<Image> picture = frame_->image();
    if (!picture) return;
    const Bitmap& pixels = picture->bitmap();
    SDL_LockSurface(surface);
    SDL_ConvertPixels(std::min(pixels.width(), surface->w), std::min(pixels.height(), surface->h),
                      SDL_PIXELFORMAT_ARGB8888, pixels.row(0), pixels.stride(), surface->format->format,
                      surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

SDL_Point ScreenWindow::desktopOrigin() const {
    SDL_Point origin{0, 0};
    SDL_GetWindowPosition(window_, &origin.x, &origin.y);
    return origin;
}

}  // namespace velora::platform::ui::window
