/*
 * Slides the keyboard window in or out as the first responder starts or stops taking text, and
 * sends typed keys to that responder. A change goes from followFirstResponder to slide, which
 * updates the visible flag, posts the will-notification and then animates the window. The
 * did-notification comes from a run loop timer of the same duration, not from the animation's
 * completion. One shared instance holds the window, the height and the pending timer.
 */
#include "platform/ui/UIKeyboard.h"

#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/KeyboardWindow.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ModalPresentation.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/UIKeyInput.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Null both without a first responder and when it does not implement UIKeyInput. The pointer is
// borrowed and takes no share in the responder.
UIKeyInput* keyInput() {
    return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder().get());
}

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
    // Tested from the highest range down, because a four-byte lead also passes the lower tests.
    // For example, 0xC3 fails the first two and gives 2.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

UIKeyboard& UIKeyboard::shared() {
    static auto* keyboard = new UIKeyboard();  // lives until exit: timers refer to it
    return *keyboard;
}

CGRect UIKeyboard::shownFrame() const {
    return {{0, UIScreen::kHeight - height_}, {UIScreen::kWidth, height_}};
}

CGRect UIKeyboard::hiddenFrame() const { return {{0, UIScreen::kHeight}, {UIScreen::kWidth, height_}}; }

void UIKeyboard::followFirstResponder(UIResponder* resigned) {
    const bool wanted = keyInput() != nullptr;
    // Moving from one text input to another leaves both sides true, so nothing slides and nothing
    // is posted.
    if (wanted == visible_) return;
    if (!wanted && keptByFormSheet(resigned)) return;
    slide(wanted);
}

bool UIKeyboard::keptByFormSheet(UIResponder* resigned) {
    const auto* view = dynamic_cast<const UIView*>(resigned);
    if (!view) return false;
    auto sheet = ModalPresentation::sheetControllerHolding(*view);
    return sheet && sheet->disablesAutomaticKeyboardDismissal();
}

void UIKeyboard::setHeight(CGFloat height) {
    assertMainThread();
    if (height == height_) return;
    // Taken before height_ changes, as shownFrame depends on it: going from 352 to 400 moves the
    // top edge up by 48 points.
    const CGRect from = shownFrame();
    height_ = height;
    if (!visible_) return;
    post(kWillShowNotification, kDidShowNotification, from, shownFrame());
    moveWindow(shownFrame(), false);
}

void UIKeyboard::slide(bool show) {
    visible_ = show;
    if (!window_) window_ = std::make_shared<KeyboardWindow>(hiddenFrame());
    if (show) {
        // Placed and laid out below the screen before the animation starts, so that only the move
        // up is animated.
        window_->setFrame(hiddenFrame());
        window_->layoutIfNeeded();
        window_->setHidden(false);
        post(kWillShowNotification, kDidShowNotification, hiddenFrame(), shownFrame());
        moveWindow(shownFrame(), false);
    } else {
        post(kWillHideNotification, kDidHideNotification, shownFrame(), hiddenFrame());
        moveWindow(hiddenFrame(), true);
    }
}

void UIKeyboard::post(const char* will, const char* did, CGRect from, CGRect to) {
    // At most one did-notification stays pending, so a hide that starts during a show drops the
    // one for the show.
    if (pendingDidNotification_) pendingDidNotification_->invalidate();
    DictRef userInfo = Dict::make();
    userInfo->set(kFrameBeginUserInfoKey, RectValue::make(from));
    userInfo->set(kFrameEndUserInfoKey, RectValue::make(to));
    userInfo->set(kAnimationDurationUserInfoKey, kAnimationDuration);
    userInfo->set(kAnimationCurveUserInfoKey, static_cast<int>(UIViewAnimationCurve::EaseInOut));
    NotificationCenter::defaultCenter().post(will, nullptr, userInfo);
    pendingDidNotification_ = RunLoop::main().performAfter(seconds(kAnimationDuration), [did, userInfo] {
        NotificationCenter::defaultCenter().post(did, nullptr, userInfo);
    });
}

void UIKeyboard::moveWindow(CGRect to, bool hideAfter) {
    std::weak_ptr<KeyboardWindow> weak = window_;
    UIView::animateWithDuration(
        kAnimationDuration, [window = window_, to] { window->setFrame(to); },
        [weak, hideAfter, this](bool finished) {
            auto window = weak.lock();
            // The keyboard may have been shown again during the slide out; the visible_ test keeps
            // the window on screen then.
            if (window && finished && hideAfter && !visible_) window->setHidden(true);
        });
}

bool UIKeyboard::typeText(const std::string& text) {
    assertMainThread();
    if (!keyInput()) return false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        // The responder may resign while typing (Return-like characters).
        UIKeyInput* input = keyInput();
        // Part of the text may already be inserted when this answers false.
        if (!input) return false;
        input->insertText(text.substr(at, length));
        at += length;
    }
    return true;
}

bool UIKeyboard::pressReturn() { return typeText("\n"); }

bool UIKeyboard::pressDelete() {
    assertMainThread();
    UIKeyInput* input = keyInput();
    if (!input) return false;
    input->deleteBackward();
    return true;
}

void UIKeyboard::reset() {
    if (pendingDidNotification_) pendingDidNotification_->invalidate();
    pendingDidNotification_.reset();
    visible_ = false;
    height_ = kHeight;
    window_.reset();
}

}  // namespace velora::platform::ui
