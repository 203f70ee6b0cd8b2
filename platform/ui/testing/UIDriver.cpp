/*
 * Plays a user's part for tests: it finds shown views, turns them into screen points, sends
 * touches and keys, and lets time pass on a manual clock. A gesture goes from a view through
 * screenPointIn to touchDown, touchMove and touchUp, which hand it to the application and then
 * settle, so that the work it made ready runs before the next step. Steps are built from one
 * another, and a nested Action count lets the layout report run once, when the outermost step
 * ends. The application, keyboard, device and clock are shared by the whole process, so the
 * constructor and the destructor both reset the screen.
 */
#include "platform/ui/testing/UIDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/text/EditableText.h"
#include "platform/ui/text/KeyboardWindow.h"
#include "platform/ui/picker/PLCropOverlayBottomBar.h"
#include "platform/ui/picker/PickerAlbumsController.h"
#include "platform/ui/picker/PickerAssetsController.h"
#include "platform/ui/controllers/PopoverDimmingView.h"
#include "platform/ui/tables/TableSectionIndexView.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/testing/ScreenText.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

namespace {

// A view is listed before its subviews, and subviews in their own order. A view that is not shown
// ends its branch, so what it holds is not listed even if it would count as shown by itself.
void collectShown(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& into) {
    if (!ScreenText::isShown(*view)) return;
    into.push_back(view);
    for (const auto& subview : view->subviews()) collectShown(subview, into);
}

}  // namespace

UIDriver::UIDriver() : clock_(ManualClock::install()) {
    // A fresh manual clock can stand past what earlier tests planned on the
    // system clock: that comes due now, before the screen is reset, rather
    // than in the middle of this test.
    runReadyWork();
    resetScreen();
}

// Alerts and sheets are dismissed without animation, since nothing advances the clock any more.
// The manual clock is replaced last, so that the dismissals and the reset still run under it.
UIDriver::~UIDriver() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    for (const auto& sheet : UIActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(0, false);
    keyWindow_.reset();
    resetScreen();
    Clock::install(nullptr);
}

// The first responder gives up its place before the keyboard and the windows are reset, while what
// it is attached to still stands.
void UIDriver::resetScreen() {
    if (auto first = UIResponder::currentFirstResponder()) first->forceResignFirstResponder();
    UIKeyboard::shared().reset();
    UIApplication::sharedApplication().resetScreenState();
    UIDevice::currentDevice().reset();
    UIScreen::mainScreen().setScale(1);
    ViewAnimations::shared().reset();
}

// Made on first use and kept until the destructor, so a test that brings its own windows and never
// asks for this one does not get an extra window.
std::shared_ptr<UIWindow> UIDriver::keyWindow() {
    if (!keyWindow_) {
        keyWindow_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        keyWindow_->makeKeyAndVisible();
    }
    return keyWindow_;
}

// The view joins whatever the key window already holds and keeps its own frame; nothing shown
// earlier is removed.
void UIDriver::show(const std::shared_ptr<UIView>& view) {
    const Action action(*this);
    keyWindow()->addSubview(view);
    settle();
}

// Windows come front to back, then alerts, then action sheets. The keyboard's window is left out,
// so key captions do not appear among the views; tapKey asks that window for its keys instead.
std::vector<std::shared_ptr<UIView>> UIDriver::shownViews() const {
    std::vector<std::shared_ptr<UIView>> views;
    const auto windows = UIApplication::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!std::dynamic_pointer_cast<KeyboardWindow>(*it)) collectShown(*it, views);
    }
    for (const auto& alert : UIAlertView::visibleAlerts()) collectShown(alert, views);
    for (const auto& sheet : UIActionSheet::visibleSheets()) collectShown(sheet, views);
    return views;
}

std::shared_ptr<UIView> UIDriver::viewWithTag(int tag) const {
    return find<UIView>([tag](const UIView& view) { return view.tag() == tag; });
}

std::shared_ptr<UIView> UIDriver::viewWithText(std::string_view text) const {
    // The whole text must match, case included; a part of it is not enough.
    return find<UIView>([text](const UIView& view) { return ScreenText::textOf(view) == text; });
}

std::shared_ptr<UIView> UIDriver::viewWithAccessibilityLabel(std::string_view label) const {
    return find<UIView>([label](const UIView& view) { return view.accessibilityLabel() == label; });
}

// Converts a point from the view's own coordinates to the screen, by way of its window. The view
// and its superviews must all be shown, because a view can be visible itself inside a hidden
// parent. A view in no window fails the same check, so the window is not null when the point is
// converted.
CGPoint UIDriver::screenPointIn(const UIView& view, CGPoint point) const {
    std::shared_ptr<UIWindow> window = view.window();
    bool shown = window != nullptr;
    for (const UIView* shownPart = &view; shown && shownPart; shownPart = shownPart->superview().get()) {
        shown = ScreenText::isShown(*shownPart);
    }
    if (!shown) {
        throw std::logic_error("the view is not on the screen: " + ScreenText::classNameOf(view) + " \"" +
                               ScreenText::textOf(view) + "\"");
    }
    return window->convertPointToScreen(view.convertPointToView(point, window.get()));
}

CGPoint UIDriver::screenCenterOf(const UIView& view) const {
    // Bounds rather than frame, as the point is in the view's own coordinates. For a scrolled view
    // with bounds (0, 200, 100, 50) the centre is (50, 225), which still falls in the middle of
    // what it shows.
    const CGRect bounds = view.bounds();
    return screenPointIn(view, {CGRectGetMidX(bounds), CGRectGetMidY(bounds)});
}

// The caller keeps the touch and passes it to touchMove and touchUp. The tap count is stated, not
// worked out from the time between touches, so a second tap must ask for 2 itself.
std::shared_ptr<UITouch> UIDriver::touchDown(CGPoint screenPoint, int tapCount) {
    const Action action(*this);
    auto touch = UIApplication::sharedApplication().beginTouch(screenPoint, tapCount);
    settle();
    return touch;
}

void UIDriver::touchMove(const std::shared_ptr<UITouch>& touch, CGPoint screenPoint) {
    const Action action(*this);
    UIApplication::sharedApplication().moveTouch(touch, screenPoint);
    settle();
}

void UIDriver::touchUp(const std::shared_ptr<UITouch>& touch) {
    const Action action(*this);
    UIApplication::sharedApplication().endTouch(touch);
    settle();
}

// The clock advances between down and up, so timers due within kTapDuration fire while the finger
// is still down. The answer is the view the touch belongs to, which lets a caller see that the tap
// went elsewhere than it aimed.
std::shared_ptr<UIView> UIDriver::tapAt(CGPoint screenPoint) {
    const Action action(*this);
    auto touch = touchDown(screenPoint);
    advance(kTapDuration);
    touchUp(touch);
    return touch->view();
}

std::shared_ptr<UIView> UIDriver::tap(const UIView& view) {
    const Action action(*this);
    // Pending layout first: it may move the view.
    settle();
    return tapAt(screenCenterOf(view));
}

std::shared_ptr<UIView> UIDriver::doubleTap(const UIView& view) {
    const Action action(*this);
    // Measured once, so the second tap lands on the same spot even if the first one moved the
    // view.
    const CGPoint point = screenCenterOf(view);
    tapAt(point);
    advance(kTapDuration);
    auto touch = touchDown(point, 2);
    advance(kTapDuration);
    touchUp(touch);
    return touch->view();
}

std::shared_ptr<UIView> UIDriver::longPress(const UIView& view, double seconds) {
    const Action action(*this);
    auto touch = touchDown(screenCenterOf(view));
    advance(seconds);
    touchUp(touch);
    return touch->view();
}

// Moves in equal parts with no clock time between them; dragWithVelocity is the one that spends
// time. From x 10 to x 110 in 5 steps the touch visits 30, 50, 70, 90 and 110. With steps below 1
// it goes down and up without moving.
std::shared_ptr<UIView> UIDriver::drag(const UIView& view, CGPoint screenTo, int steps) {
    const Action action(*this);
    const CGPoint from = screenCenterOf(view);
    auto touch = touchDown(from);
    for (int step = 1; step <= steps; ++step) {
        const CGFloat part = static_cast<CGFloat>(step) / steps;
        touchMove(touch, {from.x + (screenTo.x - from.x) * part, from.y + (screenTo.y - from.y) * part});
    }
    touchUp(touch);
    return touch->view();
}

// Covers the way at a given speed, one move per tick; pointsPerSecond must be above 0. If a tick
// covers 10 points, a way of 95 takes ceil(9.5) = 10 steps, and the last is cut to 5 points by the
// limit of 1 on `part`. A zero distance still makes one move, to the starting point.
std::shared_ptr<UIView> UIDriver::dragWithVelocity(const UIView& view, CGPoint screenTo, CGFloat pointsPerSecond) {
    const Action action(*this);
    const CGPoint from = screenCenterOf(view);
    const CGFloat distance = std::hypot(screenTo.x - from.x, screenTo.y - from.y);
    const CGFloat stepLength = pointsPerSecond * kTick;
    const int steps = std::max(1, static_cast<int>(std::ceil(distance / stepLength)));
    auto touch = touchDown(from);
    for (int step = 1; step <= steps; ++step) {
        const CGFloat part = std::min<CGFloat>(1, step * stepLength / distance);
        // The clock moves alone here, and touchMove settles afterwards, so a tick is settled once,
        // with the finger already at its new place.
        clock_->advance(velora::platform::seconds(kTick));
        touchMove(touch, {from.x + (screenTo.x - from.x) * part, from.y + (screenTo.y - from.y) * part});
    }
    // No time passes after the last move, so the finger lifts while still at speed rather than
    // after a rest.
    touchUp(touch);
    return touch->view();
}

// Two fingers start 100 points apart on a level line and end 100 * scale apart. For scale 2 the
// half span goes 60, 70, 80, 90, 100; for 0.5 it goes 45, 40, 35, 30, 25. On a view narrower than
// 100 points the fingers come down beside it.
void UIDriver::pinch(const UIView& view, CGFloat scale) {
    const Action action(*this);
    constexpr CGFloat kHalfSpan = 50;
    constexpr int kSteps = 5;
    const CGPoint centre = screenCenterOf(view);
    auto left = touchDown({centre.x - kHalfSpan, centre.y});
    auto right = touchDown({centre.x + kHalfSpan, centre.y});
    for (int step = 1; step <= kSteps; ++step) {
        const CGFloat half = kHalfSpan * (1 + (scale - 1) * step / kSteps);
        touchMove(left, {centre.x - half, centre.y});
        touchMove(right, {centre.x + half, centre.y});
    }
    touchUp(left);
    touchUp(right);
}

// No touch is sent: the scroll views are told directly.
void UIDriver::tapStatusBar() {
    const Action action(*this);
    UIScrollView::scrollToTopForStatusBarTap();
    settle();
}

// Goes to the keyboard directly, without touching keys, and needs a text input that is already
// editing; typeInto starts the editing first.
void UIDriver::typeText(const std::string& text) {
    const Action action(*this);
    if (!UIKeyboard::shared().typeText(text)) throw std::logic_error("no text input is editing");
    settle();
}

void UIDriver::typeInto(const UIView& field, const std::string& text) {
    const Action action(*this);
    // A field in a window gets a real tap, so it must be reachable by touch to start editing.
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
    const Action action(*this);
    if (!UIKeyboard::shared().pressReturn()) throw std::logic_error("no text input is editing");
    settle();
}

void UIDriver::pressDelete() {
    const Action action(*this);
    if (!UIKeyboard::shared().pressDelete()) throw std::logic_error("no text input is editing");
    settle();
}

// Unlike typeText, this sends a touch to the centre of the key, so the keyboard must be on the
// screen and have a key with that label.
void UIDriver::tapKey(const std::string& label) {
    const Action action(*this);
    const auto& window = UIKeyboard::shared().window();
    if (!UIKeyboard::shared().isVisible() || !window) throw std::logic_error("the keyboard is not shown");
    auto key = window->keyWithLabel(label);
    if (!key) throw std::logic_error("the keyboard has no key " + label);
    tapAt(screenCenterOf(*key));
}

void UIDriver::paste() {
    const Action action(*this);
    // The cast gives null both when nothing is first responder and when the responder takes no
    // text, so both cases end in the same error.
    auto editable = std::dynamic_pointer_cast<EditableText>(UIResponder::currentFirstResponder());
    if (!editable) throw std::logic_error("no field is editing");
    editable->paste();
    settle();
}

void UIDriver::dragSlider(const UISlider& slider, float value) {
    const Action action(*this);
    // Both thumb places are worked out before the touch goes down, as the slider's value may
    // change during the drag. From x 20 to x 120 the thumb is moved to 70 first, then to 120.
    const CGPoint from = slider.thumbCenterForValue(slider.value());
    const CGPoint to = slider.thumbCenterForValue(value);
    auto touch = touchDown(screenPointIn(slider, from));
    touchMove(touch, screenPointIn(slider, {(from.x + to.x) / 2, from.y}));
    touchMove(touch, screenPointIn(slider, to));
    touchUp(touch);
}

void UIDriver::toggleSwitch(const UISwitch& toggle) {
    const Action action(*this);
    tap(toggle);
}

void UIDriver::pressAlertButton(const std::string& title) {
    const Action action(*this);
    const auto alerts = UIAlertView::visibleAlerts();
    if (alerts.empty()) throw std::logic_error("no alert is shown");
    // With several alerts up, the last in the list gets the press. The button is pressed by its
    // title, not by a touch, as alerts stand outside the windows.
    alerts.back()->tapButtonWithTitle(title);
    settle();
}

void UIDriver::pressSheetButton(const std::string& title) {
    const Action action(*this);
    const auto sheets = UIActionSheet::visibleSheets();
    if (sheets.empty()) throw std::logic_error("no action sheet is shown");
    sheets.back()->tapButtonWithTitle(title);
    settle();
}

void UIDriver::tapBarItem(UIBarButtonItem& item) {
    const Action action(*this);
    std::shared_ptr<UIView> view = item.view();
    if (!view) throw std::logic_error("a space shows nothing to tap");
    tap(*view);
}

void UIDriver::tapBackButton(const UINavigationBar& bar) {
    const Action action(*this);
    auto button = bar.backButton();
    if (!button) throw std::logic_error("the bar shows no back button");
    tap(*button);
}

// Taps the middle of the widest strip the box leaves free, so that the tap stays well clear of it.
// In a window of 768 by 1024 with the box at (500, 100, 200, 300), the strips are 500 left, 68
// right, 100 above and 624 below, so the tap goes to (600, 712).
void UIDriver::dismissPopoverByTappingOutside(const UIPopoverController& popover) {
    const Action action(*this);
    auto box = popover.popoverView();
    if (!box) throw std::logic_error("the popover is not shown");
    // The cast relies on the box sitting directly in the dimming view. That also puts the box's
    // frame and the dimming view's bounds in the same coordinates, so they can be subtracted.
    auto dimming = std::static_pointer_cast<PopoverDimmingView>(box->superview());
    const CGRect whole = dimming->bounds();
    const CGRect frame = box->frame();
    // The widest strip of the window beside the box.
    const CGFloat left = frame.origin.x - whole.origin.x;
    const CGFloat right = CGRectGetMaxX(whole) - CGRectGetMaxX(frame);
    const CGFloat above = frame.origin.y - whole.origin.y;
    const CGFloat below = CGRectGetMaxY(whole) - CGRectGetMaxY(frame);
    CGPoint point{CGRectGetMidX(whole), CGRectGetMidY(whole)};
    const CGFloat widest = std::max({left, right, above, below});
    if (widest == left) point = {left / 2, CGRectGetMidY(frame)};
    else if (widest == right) point = {CGRectGetMaxX(frame) + right / 2, CGRectGetMidY(frame)};
    else if (widest == above) point = {CGRectGetMidX(frame), above / 2};
    else point = {CGRectGetMidX(frame), CGRectGetMaxY(frame) + below / 2};
    tapAt(screenPointIn(*dimming, point));
    // Lets the time of the popover's animation pass before returning, so the next step does not
    // start in the middle of it.
    advance(UIPopoverController::kAnimationDuration);
}

// Leaves the table alone when the row already shows whole, so a test's scroll position survives.
// Otherwise the row goes to the top without animation, which needs no clock time.
void UIDriver::scrollTableToRow(UITableView& table, const NSIndexPath& indexPath) {
    const Action action(*this);
    const auto visible = table.indexPathsForVisibleRows();
    const CGRect row = table.rectForRowAtIndexPath(indexPath);
    const CGRect shown = table.bounds();
    // The origin of the bounds is the scroll offset, so row and bounds compare directly. With
    // bounds from y 100 to 500, a row from 480 to 524 is cut off and gets scrolled.
    const bool whole = row.origin.y >= shown.origin.y && CGRectGetMaxY(row) <= CGRectGetMaxY(shown);
    if (std::find(visible.begin(), visible.end(), indexPath) == visible.end() || !whole) {
        table.scrollToRowAtIndexPath(indexPath, UITableViewScrollPosition::Top, false);
    }
    settle();
}

void UIDriver::tapRow(UITableView& table, const NSIndexPath& indexPath) {
    const Action action(*this);
    // The scroll comes before the cell is asked for, as a table keeps cells for the rows in view.
    scrollTableToRow(table, indexPath);
    auto cell = table.cellForRowAtIndexPath(indexPath);
    if (!cell) throw std::logic_error("the table has no row " + indexPath.description());
    // Beside the editing control and left of the accessory.
    const CGRect content = cell->contentView()->frame();
    tapAt(screenPointIn(*cell, {CGRectGetMidX(content), CGRectGetMidY(content)}));
}

void UIDriver::swipeRow(UITableView& table, const NSIndexPath& indexPath) {
    const Action action(*this);
    scrollTableToRow(table, indexPath);
    auto cell = table.cellForRowAtIndexPath(indexPath);
    if (!cell) throw std::logic_error("the table has no row " + indexPath.description());
    const CGPoint from = screenCenterOf(*cell);
    auto touch = touchDown(from);
    // Four moves of 20 points to the left, 80 in all, at an unchanged height: from x 160 the touch
    // visits 140, 120, 100 and 80.
    for (int step = 1; step <= 4; ++step) touchMove(touch, {from.x - 20 * step, from.y});
    touchUp(touch);
}

void UIDriver::tapSectionIndexTitle(UITableView& table, const std::string& title) {
    const Action action(*this);
    const auto& titles = table.sectionIndexTitles();
    auto found = std::find(titles.begin(), titles.end(), title);
    if (found == titles.end()) throw std::logic_error("the table's index has no title " + title);
    // Layout first, so the index view has its place before its top is read.
    table.layoutIfNeeded();
    const auto& index = table.sectionIndexView();
    const auto row = static_cast<CGFloat>(found - titles.begin());
    const CGFloat top = index->indexTop();
    // The middle of the title's row: with a top of 50 and rows 10 high, the third title is tapped
    // at y 50 + 2.5 * 10 = 75.
    tapAt(screenPointIn(*index, {TableSectionIndexView::kWidth / 2, top + (row + 0.5) * TableSectionIndexView::kRowHeight}));
}

std::string UIDriver::tableText(UITableView& table) {
    const Action action(*this);
    return ScreenText::describeTable(table);
}

// Throws instead of answering null, so callers use the result unchecked. With several pickers
// shown it takes the last.
std::shared_ptr<UIImagePickerController> UIDriver::shownPicker() const {
    const auto pickers = UIImagePickerController::shownPickers();
    if (pickers.empty()) throw std::logic_error("no picker is shown");
    return pickers.back();
}

void UIDriver::openAlbum(const std::string& name) {
    const Action action(*this);
    auto albums = std::dynamic_pointer_cast<PickerAlbumsController>(shownPicker()->topViewController());
    if (!albums) throw std::logic_error("the picker does not show its albums");
    const auto& groups = albums->groups();
    // A group's position in the list is its row in the table's one section used here. The first
    // album of that name is opened.
    for (std::size_t row = 0; row < groups.size(); ++row) {
        if (groups[row]->valueForProperty(stores::AssetsGroup::kPropertyName).string() != name) continue;
        tapRow(*albums->tableView(), NSIndexPath(static_cast<int>(row), 0));
        // Lets the time of the push pass, so the next step does not begin during the transition.
        advance(UINavigationController::kTransitionDuration);
        return;
    }
    throw std::logic_error("the picker has no album " + name);
}

std::shared_ptr<PickerAssetsController> UIDriver::shownGrid() const {
    auto grid = std::dynamic_pointer_cast<PickerAssetsController>(shownPicker()->topViewController());
    if (!grid) throw std::logic_error("the picker does not show a grid");
    return grid;
}

void UIDriver::pickAsset(std::size_t index) {
    const Action action(*this);
    const auto grid = shownGrid();
    if (index >= grid->numberOfAssets()) throw std::logic_error("the grid has no asset " + std::to_string(index));
    // Assets fill the rows from left to right: with 4 columns, asset 9 is in row 9 / 4 = 2. The
    // row is scrolled into view before its tile is asked for.
    scrollTableToRow(*grid->tableView(), NSIndexPath(static_cast<int>(index) / grid->columns(), 0));
    // Held before the tap, because picking may dismiss the picker, and shownPicker would then
    // throw.
    const auto picker = shownPicker();
    tap(*grid->tileForAsset(index));
    constexpr auto kLongestCopy = std::chrono::seconds(60);
    // A picked movie may still be copied after the tap. The wait ends with the copy or after
    // kLongestCopy, and running out of time raises no error.
    RunLoop::main().runUntil([&picker] { return !picker->isCopyingMovie(); }, kLongestCopy);
}

void UIDriver::pickAssetNamed(const std::string& fileName) {
    const Action action(*this);
    const auto grid = shownGrid();
    for (std::size_t index = 0; index < grid->numberOfAssets(); ++index) {
        if (grid->assetAt(index)->defaultRepresentation().filename() == fileName) return pickAsset(index);
    }
    throw std::logic_error("the grid has no file " + fileName);
}

void UIDriver::cancelPicker() {
    const Action action(*this);
    auto picker = shownPicker();
    // When the crop overlay's bottom bar is shown, its cancel button is used; otherwise the right
    // item of the navigation bar stands for cancel.
    if (auto bar = find<PLCropOverlayBottomBar>()) {
        tap(*bar->cancelButton());
        return;
    }
    const auto& item = picker->topViewController()->navigationItem().rightBarButtonItem();
    if (!item) throw std::logic_error("the picker shows no cancel button");
    tapBarItem(*item);
}

void UIDriver::takePicture(const std::string& path) {
    const Action action(*this);
    if (!shownPicker()->capturePicture(path)) throw std::logic_error("the picker took no picture from " + path);
    settle();
}

std::string UIDriver::screenText() const {
    const Action action(*this);
    return ScreenText::describeScreen();
}

// Opens no Action, and must not: the end of the outermost Action calls this, and an Action in here
// would drop the depth to 0 again and call it without end.
std::string UIDriver::layoutFindings() const { return LayoutCheck::describe(layoutCheck_.findings()); }

std::string UIDriver::unreachableControls() {
    // Pending layout first, as before a tap: it may move the controls.
    settle();
    return TapReach::describe(TapReach::findings());
}

// The report is called with findings that are not empty. Passing an empty function turns the check
// off.
void UIDriver::checkLayoutAfterEachAction(std::function<void(const std::string& findings)> report) {
    layoutReport_ = std::move(report);
}

// Remembers how many exceptions were in flight at the start, so the end can tell a step that
// failed from one that merely ran while an earlier exception was unwinding.
UIDriver::Action::Action(const UIDriver& driver) : driver_(driver), exceptions_(std::uncaught_exceptions()) {
    ++driver_.actionDepth_;
}

UIDriver::Action::~Action() {
    // The count goes down first, whichever condition then returns. In a tap the depth rises to 1,
    // then 2 in tapAt and 3 in touchDown, and the layout is checked when it is back at 0. A step
    // left by an exception is not checked, as its half-done layout would distract from the error.
    if (--driver_.actionDepth_ > 0 || !driver_.layoutReport_ || std::uncaught_exceptions() > exceptions_) return;
    if (std::string findings = driver_.layoutFindings(); !findings.empty()) driver_.layoutReport_(findings);
}

// Time passes in ticks with a settle after each, so work that one timer plans can come due in a
// later tick of the same call. With a tick of 20 ms, 50 ms pass as 20, 20 and 10. Zero or negative
// seconds do nothing, not even settle.
void UIDriver::advance(double seconds) {
    const Action action(*this);
    const Duration total = velora::platform::seconds(seconds);
    const Duration tick = velora::platform::seconds(kTick);
    for (Duration passed = Duration::zero(); passed < total; passed += tick) {
        clock_->advance(std::min(tick, total - passed));
        settle();
    }
}

// For work that depends on real time as well as on the manual clock. `patience` is measured on the
// steady clock, while stepSeconds moves the manual one between turns of the loop.
bool UIDriver::advanceUntil(const std::function<bool()>& done, double stepSeconds, std::chrono::milliseconds patience) {
    const Action action(*this);
    constexpr std::chrono::milliseconds kTurn{10};
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
        if (RunLoop::main().runUntil(done, kTurn)) return true;
        advance(stepSeconds);
    }
    // Asked once more, so a condition met during the last advance still counts, as does one that
    // already holds when patience is zero.
    return done();
}

void UIDriver::tapLink(const UIWebView& webView, std::string_view text) {
    const Action action(*this);
    settle();
    const WebPageElement* link = webView.page().linkWithText(text);
    if (!link) throw std::logic_error("the page has no link " + std::string(text));
    const CGPoint offset = webView.scrollView().contentOffset();
    // The link's frame is in page coordinates, so the scroll offset comes off: a link centred at y
    // 900 with the page scrolled by 700 is tapped at y 200. The page is not scrolled here, so the
    // link must already be in view.
    tapAt(screenPointIn(webView, {CGRectGetMidX(link->frame) - offset.x, CGRectGetMidY(link->frame) - offset.y}));
}

// Runs the loop without advancing the manual clock until loading, pictures and layout are all
// done. False means the time ran out first; ready work is settled in both cases.
bool UIDriver::waitForPage(const UIWebView& webView, double seconds) {
    const Action action(*this);
    const auto settled = [&] { return !webView.isLoading() && !webView.isLoadingPictures() && !webView.isLayingOut(); };
    const bool ended = RunLoop::main().runUntil(
        settled, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    settle();
    return ended;
}

void UIDriver::settle() {
    const Action action(*this);
    runReadyWork();
}

void UIDriver::runReadyWork() const {
    // Work that a turn of the loop makes ready runs on a later turn; a few
    // turns let such chains (a timer that posts, a post that lays out) finish.
    constexpr int kTurns = 4;
    RunLoop& loop = RunLoop::main();
    // A turn posts a marker and runs the loop until the marker is reached, or for 5 seconds at
    // most. Work posted during one turn gets its chance in the next, so a chain longer than the
    // turns allow may be left unfinished.
    for (int turn = 0; turn < kTurns; ++turn) {
        bool reached = false;
        loop.post([&reached] { reached = true; });
        loop.runUntil([&reached] { return reached; }, std::chrono::seconds(5));
    }
}

}  // namespace velora::platform::ui::testing
