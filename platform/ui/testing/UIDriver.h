#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/ManualClock.h"
#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controls/UISlider.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/LayoutCheck.h"
#include "platform/ui/testing/TapReach.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui {
class PickerAssetsController;
}  // namespace velora::platform::ui

namespace velora::platform::ui::testing {

// Drives the headless screen as a person would, for tests: finds views, taps,
// presses, drags, types, presses the buttons of alerts and action sheets,
// reads the screen as text and lets time pass on a manual clock.
//
// One driver per test, made on the main thread at the test's start: it
// installs a ManualClock, runs what is already due on it, and brings the
// screen state to its start (no key window, keyboard down, no first
// responder, status bar shown, landscape, no animations); when it goes it
// takes shown alerts and sheets off the screen, does the same again
// (animations still running are dropped without their completions) and puts
// the system clock back.
//
// Touches go through the application's hit testing, so what lies on top gets
// them, as on a device; a view is touched at the centre of its frame, once
// pending layout has run. Every touch and key ends by running what became
// ready on the main run loop (settle). A tap holds the finger down for kTapDuration of the clock.
// Misuse by a test (a view that is not on the screen, typing with no field
// editing) throws std::logic_error.
//
// The layout check (LayoutCheck) reads the screen on demand, or, when asked
// for, after every action of the driver: once the outermost action (a tap,
// typing, a drag, time passing, settling, reading the screen as text) ends,
// whatever it found goes to the report.
class UIDriver {
public:
    static constexpr double kTick = 0.01;
    static constexpr double kTapDuration = 0.05;

    UIDriver();
    ~UIDriver();
    UIDriver(const UIDriver&) = delete;
    UIDriver& operator=(const UIDriver&) = delete;

    ManualClock& clock() { return *clock_; }

    // A shown key window over the whole screen, made on first use.
    std::shared_ptr<UIWindow> keyWindow();
    // Puts the view on top of the key window.
    void show(const std::shared_ptr<UIView>& view);

    // Finding, among the windows front to back and then the shown alerts
    // and sheets, each depth first; only views that are shown count.
    std::vector<std::shared_ptr<UIView>> shownViews() const;
    std::shared_ptr<UIView> viewWithTag(int tag) const;
    // The text as ScreenText reads it.
    std::shared_ptr<UIView> viewWithText(std::string_view text) const;
    std::shared_ptr<UIView> viewWithAccessibilityLabel(std::string_view label) const;
    template <class T>
    std::shared_ptr<T> find(const std::function<bool(const T&)>& match = {}) const {
        for (const auto& view : shownViews()) {
            auto typed = std::dynamic_pointer_cast<T>(view);
            if (typed && (!match || match(*typed))) return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> findAll() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& view : shownViews()) {
            if (auto typed = std::dynamic_pointer_cast<T>(view)) found.push_back(typed);
        }
        return found;
    }

    // Touching. Each answers the view the touch landed on (null when it was
    // swallowed).
    std::shared_ptr<UIView> tap(const UIView& view);
    std::shared_ptr<UIView> tapAt(CGPoint screenPoint);
    std::shared_ptr<UIView> doubleTap(const UIView& view);
    std::shared_ptr<UIView> longPress(const UIView& view, double seconds);
    // Down at the view's centre, along `steps` moves to the point, up there.
    std::shared_ptr<UIView> drag(const UIView& view, CGPoint screenTo, int steps = 4);
    // Down at the view's centre, then moves of kTick of the clock each at
    // `pointsPerSecond` towards the point, up there: the view's scroll view
    // sees that speed when the finger lifts.
    std::shared_ptr<UIView> dragWithVelocity(const UIView& view, CGPoint screenTo, CGFloat pointsPerSecond);
    // Two fingers 100 points apart across the view's centre move until
    // their distance is `scale` times that, then lift.
    void pinch(const UIView& view, CGFloat scale);
    // A tap on the status bar: the scroll view that scrolls to the top does.
    void tapStatusBar();
    // One finger, step by step.
    std::shared_ptr<UITouch> touchDown(CGPoint screenPoint, int tapCount = 1);
    void touchMove(const std::shared_ptr<UITouch>& touch, CGPoint screenPoint);
    void touchUp(const std::shared_ptr<UITouch>& touch);
    // The centre of a view's frame in the screen's coordinates.
    CGPoint screenCenterOf(const UIView& view) const;
    CGPoint screenPointIn(const UIView& view, CGPoint point) const;

    // Typing, into the first responder.
    void typeText(const std::string& text);
    // Taps the field (or text view) to edit it, then types; a field of a
    // shown alert starts editing without a tap.
    void typeInto(const UIView& field, const std::string& text);
    void pressReturn();
    void pressDelete();
    // A tap on the drawn keyboard's key (KeyboardWindow's labels for the
    // keys that are not letters), once it has slid in.
    void tapKey(const std::string& label);
    // The pasteboard's text into the first responder, as the edit menu's
    // Paste does (throws when no field or text view is editing).
    void paste();

    // Controls, moved by touch.
    void dragSlider(const UISlider& slider, float value);
    void toggleSwitch(const UISwitch& toggle);
    // The button of the only (or the latest) shown alert or sheet with that title.
    void pressAlertButton(const std::string& title);
    void pressSheetButton(const std::string& title);

    // Bars and popovers.
    void tapBarItem(UIBarButtonItem& item);
    void tapBackButton(const UINavigationBar& bar);
    // Taps the window beside the shown popover's box (where nothing else
    // of it lies), then lets its closing animation run.
    void dismissPopoverByTappingOutside(const UIPopoverController& popover);

    // Tables. Rows out of view are scrolled into view first (to the top).
    void scrollTableToRow(UITableView& table, const NSIndexPath& indexPath);
    void tapRow(UITableView& table, const NSIndexPath& indexPath);
    // A sideways swipe across the row (leftwards), as to delete it.
    void swipeRow(UITableView& table, const NSIndexPath& indexPath);
    // A tap on the title in the index drawn along the table's right edge.
    void tapSectionIndexTitle(UITableView& table, const std::string& title);
    // The table as text: its sections (header title, row count), its index
    // titles, and its visible rows with their cells' texts and states.
    std::string tableText(UITableView& table);

    // Web views. A tap on the link of the page with that text, where it is
    // laid out (throws when the page has none); waiting, in real time, for
    // the page's load to end, its pictures to come and its layout to end
    // (false when they have not within `seconds`).
    void tapLink(const UIWebView& webView, std::string_view text);
    bool waitForPage(const UIWebView& webView, double seconds = 10);

    // The platform's picker: the latest shown one (throws when none is).
    std::shared_ptr<UIImagePickerController> shownPicker() const;
    // On its album list, a tap on the album's row; the grid slides in.
    void openAlbum(const std::string& name);
    // On its grid, a tap on the tile of the asset at `index` (oldest first)
    // or of the file named `fileName`, scrolled into view first; a movie's
    // pick waits for its copy, which the picker makes a piece a turn.
    void pickAsset(std::size_t index);
    void pickAssetNamed(const std::string& fileName);
    // A tap on "取消" (in the bar, or on the camera's bar).
    void cancelPicker();
    // The camera picker takes the picture in the file.
    void takePicture(const std::string& path);

    // The screen as text (ScreenText::describeScreen).
    std::string screenText() const;

    // Marks of views meant to clip stay for the driver's life.
    LayoutCheck& layoutCheck() { return layoutCheck_; }
    // What the check finds on the screen now, one line per finding; empty
    // when it finds nothing.
    std::string layoutFindings() const;
    // The controls on the screen now that a tap where they show would miss
    // (TapReach), one line each; empty when a tap reaches every one.
    std::string unreachableControls();
    // Null (the default) stops the checks after each action.
    void checkLayoutAfterEachAction(std::function<void(const std::string& findings)> report);

    // Lets time pass on the clock in steps of kTick, running what comes due
    // at each step.
    void advance(double seconds);
    // Waits for `done`, brought about outside the screen (a peer, a worker
    // thread): turns the main run loop for up to `patience` of real time,
    // the clock moving on by `stepSeconds` at each turn. One action, so the
    // layout is checked once, when the wait ends. Answers `done`.
    bool advanceUntil(const std::function<bool()>& done, double stepSeconds, std::chrono::milliseconds patience);
    // Runs what is ready on the main run loop now, and what that makes ready.
    void settle();

private:
    // One action of the driver, for as long as it runs: the outermost one
    // ends with the layout check, unless it ends by an exception.
    class Action {
    public:
        explicit Action(const UIDriver& driver);
        ~Action();
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        const UIDriver& driver_;
        int exceptions_;
    };

    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<UIWindow> keyWindow_;
    LayoutCheck layoutCheck_;
    std::function<void(const std::string&)> layoutReport_;
    mutable int actionDepth_ = 0;

    void runReadyWork() const;
    // The shown picker's grid (throws when it shows none).
    std::shared_ptr<PickerAssetsController> shownGrid() const;

    static void resetScreen();
    static bool isInShownAlertOrSheet(const UIView& view);
};

}  // namespace velora::platform::ui::testing
