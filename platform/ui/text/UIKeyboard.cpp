/*
 * Ties the keyboard's visibility to the first responder and passes keys on to it. A change of
 * first responder reaches `followFirstResponder`, which calls `slide` when the keyboard must
 * appear or go; `slide` posts the notifications and animates the window. Keys take the other path:
 * each call looks up the current first responder, asks by `dynamic_cast` which input interface it
 * offers, and forwards the key. `visible_` changes when a slide starts, not when it ends.
 */
#include "platform/ui/text/UIKeyboard.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/text/KeyboardWindow.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/text/UIKeyInput.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/text/UITextInput.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Responders below tell the keyboard of each change of the first responder.
[[maybe_unused]] const bool kFollowsTheFirstResponder = [] {
    // The constant exists for its initializer, which registers the follower as the program's
    // statics are set up. The keyboard itself is created later, when something first asks for
    // `shared()`.
    UIResponder::setFirstResponderFollower(
        [](UIResponder* resigned) { UIKeyboard::shared().followFirstResponder(resigned); });
    return true;
}();

UIKeyInput* keyInput() {
    // Null both when there is no first responder and when it takes no text. The bare pointer does
    // not keep the responder alive, so it is fetched anew for each use rather than stored.
    return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder().get());
}

UITextInput* textInput() {
    return dynamic_cast<UITextInput*>(UIResponder::currentFirstResponder().get());
}

// The shown views of the tree that take text and may edit, depth first.
void collectTextInputs(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& into) {
    // A hidden, nearly transparent or disabled view cuts off its whole subtree, so inputs inside
    // it are not reached by Tab either.
    if (view->isHidden() || view->alpha() < 0.01 || !view->isUserInteractionEnabled()) return;
    if (dynamic_cast<UITextInput*>(view.get()) && view->canBecomeFirstResponder()) into.push_back(view);
    for (const auto& subview : view->subviews()) collectTextInputs(subview, into);
}

// The next text input of the key window after the first responder, by
// where they stand: top to bottom, then left to right.
std::shared_ptr<UIView> nextTextInput() {
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window) return nullptr;
    std::vector<std::shared_ptr<UIView>> inputs;
    collectTextInputs(window, inputs);
    if (inputs.empty()) return nullptr;
    // Each view's own origin is converted to window coordinates, so inputs with different parents
    // can be compared. The pair puts y first: an input at (300, 100) comes before one at (20,
    // 140). Equal places keep their tree order through the stable sort.
    auto placeOf = [&](const std::shared_ptr<UIView>& view) {
        const CGPoint origin = view->convertPointToView({}, window.get());
        return std::pair{origin.y, origin.x};
    };
    std::stable_sort(inputs.begin(), inputs.end(), [&](const auto& a, const auto& b) { return placeOf(a) < placeOf(b); });
    auto current = std::find(inputs.begin(), inputs.end(), UIResponder::currentFirstResponder());
    // Starts from the first input when the first responder is not in the list, and wraps round
    // after the last. A lone input is its own successor.
    if (current == inputs.end() || ++current == inputs.end()) return inputs.front();
    return *current;
}

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
    // A stray continuation byte (0x80 to 0xBF) counts as one byte, so the result is never 0 and
    // the loop in `typeText` moves on.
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
    // Moving from one text input to another leaves `wanted` equal to `visible_`, so nothing
    // slides. When the keyboard is kept, `visible_` stays true without an input; a later change
    // can still hide it.
    const bool wanted = keyInput() != nullptr;
    if (wanted == visible_) return;
    if (!wanted && kept(resigned)) return;
    slide(wanted);
}

UIKeyboard::KeptBy& UIKeyboard::keptBy() {
    // Created at first use, so `setKeptBy` also works from another file's static initializer,
    // whatever order the files are set up in.
    static auto* kept = new KeptBy();  // lives until exit
    return *kept;
}

void UIKeyboard::setKeptBy(KeptBy keeps) { keptBy() = std::move(keeps); }

bool UIKeyboard::kept(UIResponder* resigned) {
    const auto* view = dynamic_cast<const UIView*>(resigned);
    // A resigned responder that is null or not a view never keeps the keyboard, nor does any while
    // no rule is set.
    return view && keptBy() && keptBy()(*view);
}

void UIKeyboard::setHeight(CGFloat height) {
    assertMainThread();
    if (height == height_) return;
    // Taken before the height changes, as both frames depend on `height_`. While hidden, the new
    // height is just stored and the next slide uses it.
    const CGRect from = shownFrame();
    height_ = height;
    if (!visible_) return;
    post(kWillShowNotification, kDidShowNotification, from, shownFrame());
    moveWindow(shownFrame(), false);
}

void UIKeyboard::slide(bool show) {
    // Set before anything moves, because the completion of an earlier slide reads it to decide
    // whether the window may still be hidden.
    visible_ = show;
    if (!window_) window_ = std::make_shared<KeyboardWindow>(hiddenFrame());
    if (show) {
        // Sets the frame again, since the height may have changed while the keyboard was hidden.
        // The keys are then laid out before the animation, which moves only the window's frame.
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
    // Drops the did-notification of a slide that was cut short. A hide 0.1 s after a show yields
    // will-show, will-hide and did-hide, but no did-show.
    if (pendingDidNotification_) pendingDidNotification_->invalidate();
    DictRef userInfo = Dict::make();
    userInfo->set(kFrameBeginUserInfoKey, RectValue::make(from));
    userInfo->set(kFrameEndUserInfoKey, RectValue::make(to));
    userInfo->set(kAnimationDurationUserInfoKey, kAnimationDuration);
    userInfo->set(kAnimationCurveUserInfoKey, static_cast<int>(UIViewAnimationCurve::EaseInOut));
    NotificationCenter::defaultCenter().post(will, nullptr, userInfo);
    // A timer of the slide's duration, not the animation's completion, sends the did-notification,
    // with the same user information. It keeps `did` as a bare pointer, so callers must pass
    // strings that outlive it, such as the class's constants.
    pendingDidNotification_ = RunLoop::main().performAfter(seconds(kAnimationDuration), [did, userInfo] {
        NotificationCenter::defaultCenter().post(did, nullptr, userInfo);
    });
}

void UIKeyboard::moveWindow(CGRect to, bool hideAfter) {
    // The completion holds the window weakly, so it does not itself keep alive a window that
    // `reset` has dropped.
    std::weak_ptr<KeyboardWindow> weak = window_;
    UIView::animateWithDuration(
        kAnimationDuration, [window = window_, to] { window->setFrame(to); },
        [weak, hideAfter, this](bool finished) {
            auto window = weak.lock();
            // `visible_` is checked again because the keyboard may have been called back during
            // the slide; the old completion must not hide it then.
            if (window && finished && hideAfter && !visible_) window->setHidden(true);
        });
}

// Sends one `insertText` per code point: "é\n" goes out as two bytes, then one. False may come
// after part of the text was typed, when the responder stops taking text midway. Empty text gives
// true if there is an input.
bool UIKeyboard::typeText(const std::string& text) {
    assertMainThread();
    if (!keyInput()) return false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        // The responder may resign while typing (Return-like characters).
        UIKeyInput* input = keyInput();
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

// Tab and Escape come first because they need no UITextInput as first responder. For the other
// keys, true means that the command was handed over, not that it changed anything.
bool UIKeyboard::pressKey(Key key) {
    assertMainThread();
    if (key == Key::Tab) {
        auto next = nextTextInput();
        return next && next->becomeFirstResponder();
    }
    if (key == Key::Escape) {
        auto responder = UIResponder::currentFirstResponder();
        return responder && responder->resignFirstResponder();
    }
    UITextInput* input = textInput();
    if (!input) return false;
    switch (key) {
        case Key::Left: input->moveCaret(UITextCaretMove::Left); break;
        case Key::Right: input->moveCaret(UITextCaretMove::Right); break;
        case Key::Up: input->moveCaret(UITextCaretMove::Up); break;
        case Key::Down: input->moveCaret(UITextCaretMove::Down); break;
        case Key::Home: input->moveCaret(UITextCaretMove::Home); break;
        case Key::End: input->moveCaret(UITextCaretMove::End); break;
        case Key::ForwardDelete: input->deleteForward(); break;
        case Key::SelectAll: input->selectAll(); break;
        case Key::Copy: input->copy(); break;
        case Key::Cut: input->cut(); break;
        case Key::Paste: input->paste(); break;
        // Both keys have returned above; their cases complete the switch, which has no default.
        case Key::Tab:
        case Key::Escape: break;
    }
    return true;
}

bool UIKeyboard::setMarkedText(const std::string& text) {
    assertMainThread();
    UITextInput* input = textInput();
    if (!input) return false;
    input->setMarkedText(text);
    return true;
}

// Unlike `typeText`, hands the whole text over in a single call, so the input sees one change. A
// plain UIKeyInput is enough here, while marked text needs a UITextInput.
bool UIKeyboard::insertText(const std::string& text) {
    assertMainThread();
    UIKeyInput* input = keyInput();
    if (!input) return false;
    input->insertText(text);
    return true;
}

void UIKeyboard::reset() {
    // The timer is stopped first, so no did-notification arrives after the reset. The next slide
    // builds a new window. The rule set by `setKeptBy` stays in force.
    if (pendingDidNotification_) pendingDidNotification_->invalidate();
    pendingDidNotification_.reset();
    visible_ = false;
    height_ = kHeight;
    window_.reset();
}

}  // namespace velora::platform::ui
