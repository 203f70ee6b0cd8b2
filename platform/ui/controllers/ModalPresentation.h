#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// One modal screen on its window, from presentation to dismissal:
// UIViewController's presentViewController and dismissViewControllerAnimated
// land here.
//
// Full screen, the presented view covers the application frame; once it is
// in place the views it covers leave the window (kept here) and come back,
// in their order, when it is dismissed; the presenting controller disappears
// and reappears with them. A form sheet (and a page sheet) is a sheet of
// the presented controller's preferredFormSheetSize, else kFormSheetSize,
// centred on a dimming view over the window; the presented view fills the
// sheet and follows it when a caller moves the sheet (the presented view's
// superview). Nothing is covered then and the presenting
// controller stays shown. While the keyboard is up the sheet moves up, with
// the keyboard's slide, so that as much of it as fits lies above the
// keyboard (its top kept kSheetTopMargin below the screen's top), and moves
// back when the keyboard hides.
//
// Animated, the screen slides up from the bottom (cover vertical) or fades
// in and out (the other transition styles) over kModalTransitionDuration on
// the run loop's clock; the completion runs when the transition has ended,
// at once without animation.
//
// The presented controller owns its presentation; the presenting controller
// owns the presented one. Main thread only.
class ModalPresentation {
public:
    using Completion = UIViewController::Completion;

    // `host` presents `controller` on the window of its view (the key window
    // when its view is in none). Refused (a console line, nothing else) when
    // the host already presents a screen or there is no window.
    static void present(const std::shared_ptr<UIViewController>& host,
                        const std::shared_ptr<UIViewController>& controller, bool animated, Completion completion);

    static constexpr CGFloat kSheetTopMargin = 20;

    // The controller presented as a form or page sheet whose view holds
    // `view`; null when none does.
    static std::shared_ptr<UIViewController> sheetControllerHolding(const UIView& view);

    ~ModalPresentation();
    ModalPresentation(const ModalPresentation&) = delete;
    ModalPresentation& operator=(const ModalPresentation&) = delete;

    std::shared_ptr<UIViewController> presenting() const { return presenting_.lock(); }
    // The view put on the window: the presented view, or the dimming view
    // that holds the sheet.
    const std::shared_ptr<UIView>& container() const { return container_; }
    bool coversPresenter() const { return fullScreen_; }

    // Takes the presented screen away, and first whatever it presents itself
    // (without animation).
    void dismiss(bool animated, Completion completion);

private:
    ModalPresentation(const std::shared_ptr<UIViewController>& presenting,
                      const std::shared_ptr<UIViewController>& presented, std::shared_ptr<UIWindow> window);

    std::weak_ptr<UIViewController> presenting_;
    std::weak_ptr<UIViewController> presented_;
    std::weak_ptr<UIWindow> window_;
    std::shared_ptr<UIView> container_;
    std::vector<std::shared_ptr<UIView>> covered_;
    bool fullScreen_;

    void buildContainer(UIViewController& presented, UIWindow& window);
    void followKeyboard();
    void letKeyboardGo(UIViewController& presented);
    // The sheet's top: centred, or above a keyboard whose top lies at `keyboardTop`.
    void moveSheet(std::optional<CGFloat> keyboardTop);
    void coverWindow();
    void uncoverWindow();
    // Moves the container in or out in the presented controller's
    // transition style, then runs `finished`: at once without animation.
    void transition(bool animated, bool appearing, const std::function<void()>& finished);
};

}  // namespace velora::platform::ui
