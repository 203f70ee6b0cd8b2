#include "platform/ui/UIKeyboard.h"

#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/UIKeyInput.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

UIKeyInput* keyInput() {
    return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder().get());
}

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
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

CGRect UIKeyboard::shownFrame() { return {{0, UIScreen::kHeight - kHeight}, {UIScreen::kWidth, kHeight}}; }

CGRect UIKeyboard::hiddenFrame() { return {{0, UIScreen::kHeight}, {UIScreen::kWidth, kHeight}}; }

void UIKeyboard::followFirstResponder() {
    const bool wanted = keyInput() != nullptr;
    if (wanted != visible_) slide(wanted);
}

void UIKeyboard::slide(bool show) {
    visible_ = show;
    if (pendingDidNotification_) pendingDidNotification_->invalidate();
    DictRef userInfo = Dict::make();
    userInfo->set(kFrameBeginUserInfoKey, RectValue::make(show ? hiddenFrame() : shownFrame()));
    userInfo->set(kFrameEndUserInfoKey, RectValue::make(show ? shownFrame() : hiddenFrame()));
    userInfo->set(kAnimationDurationUserInfoKey, kAnimationDuration);
    userInfo->set(kAnimationCurveUserInfoKey, static_cast<int>(UIViewAnimationCurve::EaseInOut));
    NotificationCenter::defaultCenter().post(show ? kWillShowNotification : kWillHideNotification, nullptr, userInfo);
    const char* did = show ? kDidShowNotification : kDidHideNotification;
    pendingDidNotification_ = RunLoop::main().performAfter(seconds(kAnimationDuration), [did, userInfo] {
        NotificationCenter::defaultCenter().post(did, nullptr, userInfo);
    });
}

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

void UIKeyboard::reset() {
    if (pendingDidNotification_) pendingDidNotification_->invalidate();
    pendingDidNotification_.reset();
    visible_ = false;
}

}  // namespace velora::platform::ui
