#include "platform/ui/testing/UIDriver.h"

#include <chrono>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/testing/ScreenText.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

namespace {

void collectShown(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& into) {
    if (!ScreenText::isShown(*view)) return;
    into.push_back(view);
    for (const auto& subview : view->subviews()) collectShown(subview, into);
}

}  // namespace

UIDriver::UIDriver() : clock_(ManualClock::install()) { resetScreen(); }

UIDriver::~UIDriver() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    for (const auto& sheet : UIActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(0, false);
    keyWindow_.reset();
    resetScreen();
    Clock::install(nullptr);
}

void UIDriver::resetScreen() {
    if (auto first = UIResponder::currentFirstResponder()) first->forceResignFirstResponder();
    UIKeyboard::shared().reset();
    UIApplication::sharedApplication().resetScreenState();
    UIDevice::currentDevice().reset();
    UIScreen::mainScreen().setScale(1);
    ViewAnimations::shared().reset();
}

std::shared_ptr<UIWindow> UIDriver::keyWindow() {
    if (!keyWindow_) {
        keyWindow_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        keyWindow_->makeKeyAndVisible();
    }
    return keyWindow_;
}

void UIDriver::show(const std::shared_ptr<UIView>& view) {
    keyWindow()->addSubview(view);
    settle();
}

std::vector<std::shared_ptr<UIView>> UIDriver::shownViews() const {
    std::vector<std::shared_ptr<UIView>> views;
    const auto windows = UIApplication::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) collectShown(*it, views);
    for (const auto& alert : UIAlertView::visibleAlerts()) collectShown(alert, views);
    for (const auto& sheet : UIActionSheet::visibleSheets()) collectShown(sheet, views);
    return views;
}

std::shared_ptr<UIView> UIDriver::viewWithTag(int tag) const {
    return find<UIView>([tag](const UIView& view) { return view.tag() == tag; });
}

std::shared_ptr<UIView> UIDriver::viewWithText(std::string_view text) const {
    return find<UIView>([text](const UIView& view) { return ScreenText::textOf(view) == text; });
}

std::shared_ptr<UIView> UIDriver::viewWithAccessibilityLabel(std::string_view label) const {
    return find<UIView>([label](const UIView& view) { return view.accessibilityLabel() == label; });
}

CGPoint UIDriver::screenPointIn(const UIView& view, CGPoint point) const {
    std::shared_ptr<UIWindow> window = view.window();
    bool shown = window != nullptr;
    for (const UIView* shownPart = &view; shown && shownPart; shownPart = shownPart->superview().get()) {
        shown = ScreenText::isShown(*shownPart);
    }
    if (!shown) throw std::logic_error("the view is not on the screen");
    return window->convertPointToScreen(view.convertPointToView(point, window.get()));
}

CGPoint UIDriver::screenCenterOf(const UIView& view) const {
    const CGRect bounds = view.bounds();
    return screenPointIn(view, {CGRectGetMidX(bounds), CGRectGetMidY(bounds)});
}

std::shared_ptr<UITouch> UIDriver::touchDown(CGPoint screenPoint, int tapCount) {
    auto touch = UIApplication::sharedApplication().beginTouch(screenPoint, tapCount);
    settle();
    return touch;
}

void UIDriver::touchMove(const std::shared_ptr<UITouch>& touch, CGPoint screenPoint) {
    UIApplication::sharedApplication().moveTouch(touch, screenPoint);
    settle();
}

void UIDriver::touchUp(const std::shared_ptr<UITouch>& touch) {
    UIApplication::sharedApplication().endTouch(touch);
    settle();
}

std::shared_ptr<UIView> UIDriver::tapAt(CGPoint screenPoint) {
    auto touch = touchDown(screenPoint);
    advance(kTapDuration);
    touchUp(touch);
    return touch->view();
}

std::shared_ptr<UIView> UIDriver::tap(const UIView& view) { return tapAt(screenCenterOf(view)); }

std::shared_ptr<UIView> UIDriver::doubleTap(const UIView& view) {
    const CGPoint point = screenCenterOf(view);
    tapAt(point);
    advance(kTapDuration);
    auto touch = touchDown(point, 2);
    advance(kTapDuration);
    touchUp(touch);
    return touch->view();
}

std::shared_ptr<UIView> UIDriver::longPress(const UIView& view, double seconds) {
    auto touch = touchDown(screenCenterOf(view));
    advance(seconds);
    touchUp(touch);
    return touch->view();
}

std::shared_ptr<UIView> UIDriver::drag(const UIView& view, CGPoint screenTo, int steps) {
    const CGPoint from = screenCenterOf(view);
    auto touch = touchDown(from);
    for (int step = 1; step <= steps; ++step) {
        const CGFloat part = static_cast<CGFloat>(step) / steps;
        touchMove(touch, {from.x + (screenTo.x - from.x) * part, from.y + (screenTo.y - from.y) * part});
    }
    touchUp(touch);
    return touch->view();
}

void UIDriver::typeText(const std::string& text) {
    if (!UIKeyboard::shared().typeText(text)) throw std::logic_error("no text input is editing");
    settle();
}

void UIDriver::typeInto(const UIView& field, const std::string& text) {
    if (field.window()) {
        tap(field);
    } else if (isInShownAlertOrSheet(field)) {
        // Alerts stand outside the windows: their fields are given the keyboard directly.
        const_cast<UIView&>(field).becomeFirstResponder();
    } else {
        throw std::logic_error("the view is not on the screen");
    }
    typeText(text);
}

bool UIDriver::isInShownAlertOrSheet(const UIView& view) {
    for (const auto& alert : UIAlertView::visibleAlerts()) {
        if (view.isDescendantOfView(alert.get())) return true;
    }
    for (const auto& sheet : UIActionSheet::visibleSheets()) {
        if (view.isDescendantOfView(sheet.get())) return true;
    }
    return false;
}

void UIDriver::pressReturn() {
    if (!UIKeyboard::shared().pressReturn()) throw std::logic_error("no text input is editing");
    settle();
}

void UIDriver::pressDelete() {
    if (!UIKeyboard::shared().pressDelete()) throw std::logic_error("no text input is editing");
    settle();
}

void UIDriver::dragSlider(const UISlider& slider, float value) {
    const CGPoint from = slider.thumbCenterForValue(slider.value());
    const CGPoint to = slider.thumbCenterForValue(value);
    auto touch = touchDown(screenPointIn(slider, from));
    touchMove(touch, screenPointIn(slider, {(from.x + to.x) / 2, from.y}));
    touchMove(touch, screenPointIn(slider, to));
    touchUp(touch);
}

void UIDriver::toggleSwitch(const UISwitch& toggle) { tap(toggle); }

void UIDriver::pressAlertButton(const std::string& title) {
    const auto alerts = UIAlertView::visibleAlerts();
    if (alerts.empty()) throw std::logic_error("no alert is shown");
    alerts.back()->tapButtonWithTitle(title);
    settle();
}

void UIDriver::pressSheetButton(const std::string& title) {
    const auto sheets = UIActionSheet::visibleSheets();
    if (sheets.empty()) throw std::logic_error("no action sheet is shown");
    sheets.back()->tapButtonWithTitle(title);
    settle();
}

std::string UIDriver::screenText() const { return ScreenText::describeScreen(); }

void UIDriver::advance(double seconds) {
    const Duration total = velora::platform::seconds(seconds);
    const Duration tick = velora::platform::seconds(kTick);
    for (Duration passed = Duration::zero(); passed < total; passed += tick) {
        clock_->advance(std::min(tick, total - passed));
        settle();
    }
}

void UIDriver::settle() {
    // Work that a turn of the loop makes ready runs on a later turn; a few
    // turns let such chains (a timer that posts, a post that lays out) finish.
    constexpr int kTurns = 4;
    RunLoop& loop = RunLoop::main();
    for (int turn = 0; turn < kTurns; ++turn) {
        bool reached = false;
        loop.post([&reached] { reached = true; });
        loop.runUntil([&reached] { return reached; }, std::chrono::seconds(5));
    }
}

}  // namespace velora::platform::ui::testing
