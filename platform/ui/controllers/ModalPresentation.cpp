/*
 * Puts a controller's view on a window and takes it away again. present checks the request, builds
 * the container, links the two controllers and starts the transition, whose end reports the
 * appearance calls and the completion; dismiss walks the same path back, dropping the links first
 * and the container last. Form sheets also enter a shared list, which answers the keyboard's
 * questions, and listen to the keyboard's notifications to move out of its way. The begin and end
 * appearance calls have to stay paired on both controllers.
 */
#include "platform/ui/controllers/ModalPresentation.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The sheets on screen, for the keyboard's question of who holds a field.
std::vector<ModalPresentation*>& shownFormSheets() {
    // Holds plain pointers and owns nothing: the constructor adds a sheet, and letKeyboardGo or
    // the destructor takes it out before the pointer goes stale.
    static std::vector<ModalPresentation*> sheets;
    return sheets;
}

constexpr CGFloat kFormSheetDimmingAlpha = 0.4;

// The keyboard below stays up for a field of a sheet whose controller asks so.
[[maybe_unused]] const bool kKeepsTheKeyboard = [] {
    UIKeyboard::setKeptBy([](const UIView& resigned) {
        // A view in no listed sheet gives null, and so the answer false.
        const auto sheet = ModalPresentation::sheetControllerHolding(resigned);
        return sheet && sheet->disablesAutomaticKeyboardDismissal();
    });
    return true;
}();

std::string nameOf(const UIViewController& controller) { return unqualifiedClassName(typeid(controller)); }

}  // namespace

// Full screen and current context count as full screen; whatever other style the controller has
// becomes a sheet.
ModalPresentation::ModalPresentation(const std::shared_ptr<UIViewController>& presenting,
                                     const std::shared_ptr<UIViewController>& presented,
                                     std::shared_ptr<UIWindow> window)
    : presenting_(presenting),
      presented_(presented),
      window_(window),
      fullScreen_(presented->modalPresentationStyle() == UIModalPresentationStyle::FullScreen ||
                  presented->modalPresentationStyle() == UIModalPresentationStyle::CurrentContext) {
    // Comes before followKeyboard, which may move the sheet at once and needs the container for
    // it.
    buildContainer(*presented, *window);
    if (!fullScreen_) {
        shownFormSheets().push_back(this);
        followKeyboard();
    }
}

void ModalPresentation::present(const std::shared_ptr<UIViewController>& host,
                                const std::shared_ptr<UIViewController>& controller, bool animated,
                                Completion completion) {
    // One screen per host: a second would overwrite the link that owns the first. The completion
    // is not run on a refusal.
    if (host->presented_) {
        ConsoleLog::write("Warning: Attempt to present " + nameOf(*controller) + " on " + nameOf(*host) +
                          " which is already presenting " + nameOf(*host->presented_));
        return;
    }
    std::shared_ptr<UIWindow> window = host->view()->window();
    if (!window) window = UIApplication::sharedApplication().keyWindow();
    if (!window) {
        ConsoleLog::write("Warning: Attempt to present " + nameOf(*controller) + " with no window to show it");
        return;
    }
    controller->removeFromParentViewController();
    auto presentation = std::shared_ptr<ModalPresentation>(new ModalPresentation(host, controller, window));
    // These two links keep the controller and its presentation alive after this method returns;
    // the presentation itself points back weakly, so no cycle arises.
    host->presented_ = controller;
    controller->presentation_ = presentation;
    window->addSubview(presentation->container_);
    controller->beginAppearanceTransition(true, animated);
    // Behind a sheet the host stays visible, so it gets no disappearance calls, here or at the
    // end.
    if (presentation->fullScreen_) host->beginAppearanceTransition(false, animated);
    // Held weakly, so a waiting transition does not keep the presentation alive. If it is gone by
    // then, nothing more is done and the completion does not run.
    std::weak_ptr<ModalPresentation> weak = presentation;
    presentation->transition(animated, true, [weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return;
        auto presented = self->presented_.lock();
        auto presenting = self->presenting_.lock();
        // Done at the end and not before, so that the host's views can still be seen while the new
        // screen slides or fades in.
        if (self->fullScreen_) self->coverWindow();
        if (presented) presented->endAppearanceTransition();
        if (presenting && self->fullScreen_) presenting->endAppearanceTransition();
        if (completion) completion();
    });
}

void ModalPresentation::buildContainer(UIViewController& presented, UIWindow& window) {
    std::shared_ptr<UIView> view = presented.view();
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (fullScreen_) {
        view->setFrame(presented.wantsFullScreenLayout() ? window.bounds() : UIScreen::mainScreen().applicationFrame());
        // Full screen there is no wrapper: the presented view is the container, so moving or
        // fading the container acts on it directly.
        container_ = view;
        return;
    }
    container_ = std::make_shared<UIView>(window.bounds());
    container_->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(kFormSheetDimmingAlpha));
    container_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    const CGSize size = presented.preferredFormSheetSize().value_or(UIViewController::kFormSheetSize);
    const CGRect bounds = window.bounds();
    // Centred in the window: a 540 by 620 sheet on a 768 by 1024 window starts at 114, 202.
    auto sheet = std::make_shared<UIView>(
        CGRect{{(bounds.size.width - size.width) / 2, (bounds.size.height - size.height) / 2}, size});
    sheet->setClipsToBounds(true);
    view->setFrame({{}, size});
    sheet->addSubview(view);
    container_->addSubview(sheet);
}

ModalPresentation::~ModalPresentation() {
    // The notification blocks and the sheet list both hold a bare pointer to this object, so both
    // must let go of it here.
    NotificationCenter::defaultCenter().removeObserver(this);
    std::erase(shownFormSheets(), this);
}

std::shared_ptr<UIViewController> ModalPresentation::sheetControllerHolding(const UIView& view) {
    for (ModalPresentation* sheet : shownFormSheets()) {
        auto presented = sheet->presented_.lock();
        // A sheet's controller may be gone, or its view not loaded; neither can hold the view, so
        // the search moves on. The controller's own view counts as held.
        if (presented && presented->isViewLoaded() &&
            (&view == presented->view().get() || view.isDescendantOfView(presented->view().get()))) {
            return presented;
        }
    }
    return nullptr;
}

void ModalPresentation::followKeyboard() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, UIKeyboard::kWillShowNotification, nullptr, [this](const Notification& note) {
        const auto end = RectValue::from(note.userInfo->get(UIKeyboard::kFrameEndUserInfoKey));
        if (end) moveSheet(end->origin.y);
    });
    center.addObserver(this, UIKeyboard::kWillHideNotification, nullptr,
                       [this](const Notification&) { moveSheet(std::nullopt); });
    // The keyboard may be up before the sheet exists, so its present frame is used without waiting
    // for a notification.
    if (UIKeyboard::shared().isVisible()) moveSheet(UIKeyboard::shared().shownFrame().origin.y);
}

void ModalPresentation::moveSheet(std::optional<CGFloat> keyboardTop) {
    // The sheet is the dimming view's first subview; with none there is nothing to move.
    if (container_->subviews().empty()) return;
    const std::shared_ptr<UIView> sheet = container_->subviews().front();
    const CGRect bounds = container_->bounds();
    const CGSize size = sheet->frame().size;
    CGFloat top = (bounds.size.height - size.height) / 2;
    // The sheet is never pushed below the centre nor above the margin. With a height of 1024 and a
    // sheet of 620 the centred top is 202; a keyboard at 760 gives 140, and one at 600 would give
    // -20, so 20 is used.
    if (keyboardTop) top = std::min(top, std::max(kSheetTopMargin, *keyboardTop - size.height));
    // Already in place, so no needless animation starts.
    if (top == sheet->frame().origin.y) return;
    UIView::animateWithDuration(UIKeyboard::kAnimationDuration,
                                [sheet, top] { sheet->setFrame({{sheet->frame().origin.x, top}, sheet->frame().size}); });
}

void ModalPresentation::coverWindow() {
    auto window = window_.lock();
    if (!window) return;
    // Walks a copy, since removing a view changes the window's own list.
    for (const auto& view : std::vector(window->subviews())) {
        // Subviews run from back to front, so the loop stops at the container and leaves what lies
        // above it on the window.
        if (view == container_) break;
        // Kept before it is removed, as the window may have been its only owner.
        covered_.push_back(view);
        view->removeFromSuperview();
    }
}

void ModalPresentation::uncoverWindow() {
    auto window = window_.lock();
    std::size_t index = 0;
    // Empties the list while walking it, so a second call puts nothing back twice.
    for (const auto& view : std::exchange(covered_, {})) {
        // A view that has found another superview meanwhile is left there. The index grows only
        // with an insertion, so the rest go in from the back, below the container and in their old
        // order.
        if (window && !view->superview()) window->insertSubviewAtIndex(view, index++);
    }
}

void ModalPresentation::transition(bool animated, bool appearing, const std::function<void()>& finished) {
    // Runs the ending before this method returns, so callers must have their state in order before
    // they call.
    if (!animated) return finished();
    const UIModalTransitionStyle style =
        presented_.lock() ? presented_.lock()->modalTransitionStyle() : UIModalTransitionStyle::CrossDissolve;
    // The model takes the end state at once; the animation times the transition.
    auto animations = [this, style, appearing] {
        // The other styles change the alpha alone and leave the frame. A leaving cover vertical
        // screen ends with its top at the screen's height, just out of sight.
        if (style != UIModalTransitionStyle::CoverVertical) return container_->setAlpha(appearing ? 1 : 0);
        const CGRect frame = container_->frame();
        container_->setFrame(appearing ? frame : CGRect{{frame.origin.x, UIScreen::kHeight}, frame.size});
    };
    UIView::animateWithDuration(UIViewController::kModalTransitionDuration, animations,
                                [finished](bool) { finished(); });
}

// A leaving sheet keeps no field editing and no keyboard it alone kept up.
void ModalPresentation::letKeyboardGo(UIViewController& presented) {
    // Taken off the list before editing ends: the resigning field then no longer counts as held by
    // this sheet, and the keyboard is not kept up for it.
    std::erase(shownFormSheets(), this);
    if (presented.isViewLoaded()) presented.view()->endEditing(true);
    UIKeyboard::shared().followFirstResponder();
}

void ModalPresentation::dismiss(bool animated, Completion completion) {
    auto presented = presented_.lock();
    auto presenting = presenting_.lock();
    // Covers a second call while the first is still under way: the link is already cut, so nothing
    // happens and the completion does not run.
    if (!presented || !presenting || presenting->presented_ != presented) return;
    // The call repeats for whatever that screen presents, so a stack comes down from the top.
    if (auto above = presented->presented_) above->presentation_->dismiss(false, {});
    // Held until the transition ends: the links below are the only owners.
    std::shared_ptr<ModalPresentation> self = presented->presentation_;
    // The local pointer taken above keeps the controller alive once the host lets go of it.
    presenting->presented_.reset();
    letKeyboardGo(*presented);
    presented->beginAppearanceTransition(false, animated);
    if (fullScreen_) {
        // Before the transition, so that the host's views already lie behind the screen as it
        // leaves.
        uncoverWindow();
        presenting->beginAppearanceTransition(true, animated);
    }
    transition(animated, false, [self, presented, completion = std::move(completion)] {
        self->container_->removeFromSuperview();
        // The controller may have been presented anew during the transition; its newer
        // presentation must then stay.
        if (presented->presentation_ == self) presented->presentation_.reset();
        presented->endAppearanceTransition();
        if (auto presenting = self->presenting_.lock(); presenting && self->fullScreen_) {
            presenting->endAppearanceTransition();
        }
        if (completion) completion();
    });
}

}  // namespace velora::platform::ui
