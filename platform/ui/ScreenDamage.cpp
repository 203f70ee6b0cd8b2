#include "platform/ui/ScreenDamage.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ModalViews.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Beyond this many rectangles one frame redraws their bounding box: their
// bookkeeping would cost more than the pixels it saves.
constexpr std::size_t kMostRectangles = 32;

// A rectangle of the view's (shown) coordinates in its superview's.
CGRect toSuperview(const ViewPresentation& shown, CGRect rect) {
    const CGPoint middle{CGRectGetMidX(shown.bounds), CGRectGetMidY(shown.bounds)};
    return CGRectMapCorners(rect, [&](CGPoint point) {
        const CGPoint mapped = shown.transform.apply(CGPoint{point.x - middle.x, point.y - middle.y});
        return CGPoint{shown.center.x + mapped.x, shown.center.y + mapped.y};
    });
}

// Hidden, or faded out entirely: it draws nothing, nor does what it holds.
bool drawsNothing(const UIView& view) {
    return view.isHidden() || ViewAnimations::shared().presentation(view).alpha <= 0;
}

// The view's bounds with what its subviews cover, unless it clips them.
CGRect extentInOwnSpace(const UIView& view, const ViewPresentation& shown) {
    CGRect extent = shown.bounds;
    if (view.clipsToBounds()) return extent;
    for (const auto& subview : view.subviews()) {
        if (drawsNothing(*subview)) continue;
        const ViewPresentation inner = ViewAnimations::shared().presentation(*subview);
        extent = CGRectUnion(extent, toSuperview(inner, extentInOwnSpace(*subview, inner)));
    }
    return extent;
}

const UIView& rootOf(const UIView& view) {
    const UIView* root = &view;
    for (auto parent = view.superview(); parent; parent = parent->superview()) root = parent.get();
    return *root;
}

// Whether the tree stands on the screen, shown or not.
bool isOnScreen(const UIView& root) {
    if (dynamic_cast<const UIWindow*>(&root)) return true;
    return ModalViews::isShown(root);
}

bool isShownRoot(const UIView& root) {
    if (auto window = dynamic_cast<const UIWindow*>(&root)) return !window->isHidden();
    return ModalViews::isShown(root);
}

}  // namespace

ScreenDamage& ScreenDamage::shared() {
    static ScreenDamage damage;
    return damage;
}

void ScreenDamage::setTracking(bool on) {
    tracking_ = on;
    announced_ = false;
    marked_.clear();
    moved_.clear();
    moving_.clear();
    if (on) markScreen();
}

std::optional<CGRect> ScreenDamage::shownExtent(const UIView& view) {
    return shownRect(view, extentInOwnSpace(view, ViewAnimations::shared().presentation(view)));
}

std::optional<CGRect> ScreenDamage::shownRect(const UIView& view, CGRect rect) {
    const UIView* root = &view;
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        if (drawsNothing(*root)) return std::nullopt;
        root = parent.get();
    }
    if (!isShownRoot(*root)) return std::nullopt;
    ViewPresentation shown = ViewAnimations::shared().presentation(view);
    for (const UIView* current = &view; current != root;) {
        rect = toSuperview(shown, rect);
        current = current->superview().get();
        shown = ViewAnimations::shared().presentation(*current);
        if (current->clipsToBounds()) rect = CGRectIntersection(rect, shown.bounds);
        if (CGRectIsEmpty(rect)) return std::nullopt;
    }
    // A window's and an alert's place is in the screen's coordinates.
    return toSuperview(shown, rect);
}

void ScreenDamage::viewWillMove(UIView& view) {
    // A view off the screen changes nothing there.
    if (!tracking_ || !isOnScreen(rootOf(view))) return;
    if (auto extent = shownExtent(view)) mark(*extent);
    if (moved_.empty() || moved_.back().lock().get() != &view) moved_.push_back(view.weak_from_this());
    noteChange();
}

void ScreenDamage::viewNeedsDisplay(UIView& view) {
    if (!tracking_) return;
    // Only the view's own drawing changed, not what it holds.
    if (auto rect = shownRect(view, ViewAnimations::shared().presentation(view).bounds)) mark(*rect);
}

void ScreenDamage::markRect(CGRect rect) {
    if (tracking_) mark(rect);
}

void ScreenDamage::markScreen() { markRect(UIScreen::mainScreen().bounds()); }

void ScreenDamage::mark(CGRect rect) {
    if (CGRectIsEmpty(rect)) return;
    // Whole points, so that a drawing clipped to it has sharp edges, with
    // what a view's drawing may reach out of its bounds.
    const CGRect grown = CGRectOutset(rect, ViewRenderer::kSpill, ViewRenderer::kSpill);
    const CGFloat left = std::floor(grown.origin.x), top = std::floor(grown.origin.y);
    rect = {{left, top}, {std::ceil(CGRectGetMaxX(grown)) - left, std::ceil(CGRectGetMaxY(grown)) - top}};
    rect = CGRectIntersection(rect, UIScreen::mainScreen().bounds());
    if (CGRectIsEmpty(rect)) return;
    marked_.push_back(rect);
    noteChange();
}

void ScreenDamage::noteChange() {
    if (announced_) return;
    announced_ = true;
    if (observer_) observer_();
}

void ScreenDamage::markMovingViews() {
    std::map<const UIView*, std::pair<std::weak_ptr<UIView>, CGRect>> now;
    for (const auto& view : ViewAnimations::shared().movingViews()) {
        const CGRect place = shownExtent(*view).value_or(CGRect{});
        mark(place);
        now[view.get()] = {view, place};
    }
    for (const auto& [key, entry] : moving_) {
        mark(entry.second);
        // Stopped since: its resting place.
        if (!now.count(key)) {
            if (auto view = entry.first.lock()) {
                if (auto place = shownExtent(*view)) mark(*place);
            }
        }
    }
    moving_ = std::move(now);
}

std::vector<CGRect> ScreenDamage::collect() {
    if (!tracking_) return {};
    // What is marked now is drawn now: no news for the observer.
    announced_ = true;
    for (const auto& weak : std::exchange(moved_, {})) {
        if (auto view = weak.lock()) {
            if (auto extent = shownExtent(*view)) mark(*extent);
        }
    }
    markMovingViews();
    announced_ = false;
    std::vector<CGRect> rects = std::exchange(marked_, {});
    if (rects.size() > kMostRectangles) {
        CGRect all{};
        for (const CGRect& rect : rects) all = CGRectUnion(all, rect);
        rects = {all};
    }
    return rects;
}

}  // namespace velora::platform::ui
