#include "platform/ui/testing/LayoutCheck.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "platform/foundation/Format.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controls/UIControl.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/testing/ScreenText.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

namespace {

constexpr CGFloat kTolerance = LayoutCheck::kTolerance;

std::string sizeText(CGSize size) { return format("%g x %g", size.width, size.height); }

std::string rectText(CGRect rect) {
    return format("(%g, %g, %g, %g)", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

// A rectangle of the view's in the coordinates of its root (the window, or
// the alert or sheet it stands in), and from there in the screen's: a
// window's and an alert's frame are both in the screen's coordinates.
CGRect inScreen(const UIView& view, CGRect rect) {
    const CGRect inRoot = view.convertRectToView(rect, nullptr);
    const UIView* root = &view;
    while (auto parent = root->superview()) root = parent.get();
    const CGPoint origin = root->frame().origin;
    return CGRectOffset(inRoot, origin.x, origin.y);
}

bool contains(CGRect outer, CGRect inner) {
    return inner.origin.x >= outer.origin.x - kTolerance && inner.origin.y >= outer.origin.y - kTolerance &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) + kTolerance &&
           CGRectGetMaxY(inner) <= CGRectGetMaxY(outer) + kTolerance;
}

bool overlaps(CGRect a, CGRect b) {
    const CGRect common = CGRectIntersection(a, b);
    return common.size.width > kTolerance && common.size.height > kTolerance;
}

// A plain container draws nothing of its own: only what it holds shows.
bool drawsSomething(const UIView& view) {
    const bool plainClass = typeid(view) == typeid(UIView) || typeid(view) == typeid(UIWindow);
    if (!plainClass) return true;
    const auto& background = view.backgroundColor();
    return (background && background->alpha() > 0) || view.layer().borderWidth() > 0 || view.layer().contents();
}

// Where a clipping view lets its content show: its bounds, and for a scroll
// view that scrolls wherever scrolling can bring its content (the inset
// counts).
CGRect shownArea(const UIView& view) {
    const CGRect bounds = view.bounds();
    auto scrollView = dynamic_cast<const UIScrollView*>(&view);
    if (!scrollView || !scrollView->isScrollEnabled()) return bounds;
    const UIEdgeInsets& inset = scrollView->contentInset();
    const CGSize content = scrollView->contentSize();
    const CGRect reachable{{-inset.left, -inset.top},
                           {content.width + inset.left + inset.right, content.height + inset.top + inset.bottom}};
    return CGRectUnion(reachable, bounds);
}

bool truncatesOnPurpose(UILineBreakMode mode) {
    return mode == UILineBreakMode::HeadTruncation || mode == UILineBreakMode::MiddleTruncation;
}

// Empty when the label's text fits; else what it needs and what it has.
// One line needs its width (in the smallest font the label may shrink to)
// and its font's height; wrapped lines need their height within the lines
// the label allows.
std::string labelMisfit(const UILabel& label) {
    if (label.text().empty() || truncatesOnPurpose(label.lineBreakMode())) return "";
    CGSize has = label.bounds().size;
    const UIFont& font = label.font();
    CGSize needs;
    if (label.numberOfLines() == 1) {
        const bool shrinks = label.adjustsFontSizeToFitWidth() && label.minimumFontSize() > 0;
        const UIFont smallest = shrinks ? font.fontWithSize(std::min(font.pointSize(), label.minimumFontSize())) : font;
        needs = {UIStringDrawing::sizeWithFont(label.text(), smallest).width, font.pointSize()};
    } else {
        needs = UIStringDrawing::sizeWithFont(label.text(), font, {has.width, 1e6}, UILineBreakMode::WordWrap);
        if (label.numberOfLines() > 0) has.height = std::min(has.height, label.numberOfLines() * font.lineHeight());
    }
    if (needs.width <= has.width + kTolerance && needs.height <= has.height + kTolerance) return "";
    return "needs " + sizeText(needs) + ", has " + sizeText(has);
}

std::string buttonMisfit(UIButton& button) {
    auto title = button.titleLabel();
    if (button.currentTitle().empty() || !ScreenText::isShown(*title)) return "";
    const CGRect bounds = button.bounds();
    const CGRect frame = title->frame();
    const bool fitsAcross = frame.origin.x >= bounds.origin.x - kTolerance &&
                            CGRectGetMaxX(frame) <= CGRectGetMaxX(bounds) + kTolerance;
    if (fitsAcross && title->font().pointSize() <= bounds.size.height + kTolerance) return "";
    return "title at " + rectText(frame) + " in " + sizeText(bounds.size);
}

std::string fieldMisfit(const UITextField& field) {
    const std::string& shown = field.text().empty() ? field.placeholder() : field.text();
    if (shown.empty() || field.isSecureTextEntry()) return "";
    const CGRect area = field.textRectForBounds(field.bounds());
    const CGFloat needs = UIStringDrawing::sizeWithFont(shown, field.font()).width;
    if (needs <= area.size.width + kTolerance) return "";
    return format("needs %g wide, has %g", needs, area.size.width);
}

std::string textMisfit(UIView& view) {
    if (auto label = dynamic_cast<UILabel*>(&view)) return labelMisfit(*label);
    if (auto button = dynamic_cast<UIButton*>(&view)) return buttonMisfit(*button);
    if (auto field = dynamic_cast<UITextField*>(&view)) return fieldMisfit(*field);
    return "";
}

// A clipping ancestor on the way down, with the area it shows in screen
// coordinates.
struct Clip {
    std::shared_ptr<UIView> view;
    // What the view's content may reach (a scroll view's whole content)...
    CGRect shown;
    // ...and what of it shows now, both on the screen.
    CGRect visible;
};

// The wider side of `rect` that shows beside `cover`, when the cover spans
// its height; all of it otherwise.
CGRect besideCover(CGRect rect, CGRect cover) {
    if (CGRectGetMinY(cover) > CGRectGetMinY(rect) || CGRectGetMaxY(cover) < CGRectGetMaxY(rect)) return rect;
    const CGFloat left = std::clamp<CGFloat>(CGRectGetMinX(cover) - CGRectGetMinX(rect), 0, rect.size.width);
    const CGFloat right = std::clamp<CGFloat>(CGRectGetMaxX(rect) - CGRectGetMaxX(cover), 0, rect.size.width);
    if (left >= right) return {rect.origin, {left, rect.size.height}};
    return {{CGRectGetMaxX(rect) - right, rect.origin.y}, {right, rect.size.height}};
}

// Disabled text may be faint: a label that is, or the title of a control that is.
bool isDisabledText(const UILabel& label) {
    if (!label.isEnabled()) return true;
    for (auto parent = label.superview(); parent; parent = parent->superview()) {
        if (auto control = dynamic_cast<const UIControl*>(parent.get())) return !control->isEnabled();
    }
    return false;
}

class Walk {
public:
    Walk(UIView& root, std::function<bool(const UIView&)> isMeant, std::vector<LayoutFinding>& into)
        : root_(root), isMeant_(std::move(isMeant)), findings_(into) {}

    // The labels whose text shows, with the part that shows in the root's
    // coordinates: not those that views drawn after them cover for the most
    // part (a screen pushed over them, say), and without the side of them
    // that such a view covers across their height (a panel over a row).
    std::vector<TextContrast::Shown> texts() const {
        std::vector<TextContrast::Shown> uncovered;
        for (const Text& text : texts_) {
            const auto later = covers_.begin() + static_cast<std::ptrdiff_t>(text.coversBefore);
            const auto cover = [&](const CGRect& rect) {
                const CGRect common = CGRectIntersection(rect, text.onScreen);
                return common.size.width * common.size.height * 2 >= text.onScreen.size.width * text.onScreen.size.height;
            };
            if (std::any_of(later, covers_.end(), cover)) continue;
            CGRect shows = text.onScreen;
            for (auto rect = later; rect != covers_.end(); ++rect) shows = besideCover(shows, *rect);
            TextContrast::Shown shown = text.shown;
            shown.visible = CGRectOffset(shows, shown.visible.origin.x - text.onScreen.origin.x,
                                         shown.visible.origin.y - text.onScreen.origin.y);
            uncovered.push_back(shown);
        }
        return uncovered;
    }

    // `meant`: the view stands in a subtree marked as meant to clip.
    void visit(UIView& view, std::vector<Clip>& clips, bool meant) {
        if (!ScreenText::isShown(view)) return;
        noteCover(view, clips);
        noteText(view, clips);
        meant = meant || isMeant_(view);
        if (!meant) {
            if (drawsSomething(view)) checkView(view, clips);
            checkSiblings(view);
        }
        // A table's row cuts what sticks out of it as if it clipped: the
        // rows beside it are drawn over it.
        const bool cuts = view.clipsToBounds() || dynamic_cast<UITableViewCell*>(&view);
        if (cuts) clips.push_back({view.shared_from_this(), inScreen(view, shownArea(view)), inScreen(view, view.bounds())});
        const auto subviews = view.subviews();
        for (const auto& subview : subviews) visit(*subview, clips, meant);
        if (cuts) clips.pop_back();
    }

private:
    UIView& root_;
    std::function<bool(const UIView&)> isMeant_;
    std::vector<LayoutFinding>& findings_;
    struct Text {
        TextContrast::Shown shown;
        CGRect onScreen;
        // The covers drawn before the label (and the label itself).
        std::size_t coversBefore;
    };
    std::vector<Text> texts_;
    // What opaque views show of themselves on the screen, in the order they are drawn.
    std::vector<CGRect> covers_;

    static CGRect visiblePart(const UIView& view, const std::vector<Clip>& clips) {
        CGRect visible = inScreen(view, view.bounds());
        for (const Clip& clip : clips) visible = CGRectIntersection(visible, clip.visible);
        return visible;
    }

    // A shade (a translucent fill over the screen behind a panel) dims the
    // text and its ground alike: what it covers counts as covered.
    void noteCover(const UIView& view, const std::vector<Clip>& clips) {
        const auto& background = view.backgroundColor();
        const auto* picture = dynamic_cast<const UIImageView*>(&view);
        const bool opaque = (background && background->alpha() > 0.99) || (picture && picture->image());
        const bool shade = background && background->alpha() * view.alpha() >= TextContrast::kLeastShade;
        if ((opaque && view.alpha() > 0.99) || shade) covers_.push_back(visiblePart(view, clips));
    }

    void noteText(UIView& view, const std::vector<Clip>& clips) {
        auto label = dynamic_cast<UILabel*>(&view);
        if (!label || label->text().empty() || isDisabledText(*label)) return;
        const CGRect rect = inScreen(view, view.bounds());
        const CGRect visible = visiblePart(view, clips);
        if (visible.size.width <= 0 || visible.size.height <= 0) return;
        const CGRect inRoot = view.convertRectToView(view.bounds(), &root_);
        const CGRect visibleInRoot = CGRectOffset(visible, inRoot.origin.x - rect.origin.x, inRoot.origin.y - rect.origin.y);
        texts_.push_back({{std::static_pointer_cast<UILabel>(view.shared_from_this()), visibleInRoot}, visible,
                          covers_.size()});
    }

    void add(LayoutFinding::Kind kind, UIView& view, std::shared_ptr<UIView> other, std::string description) {
        findings_.push_back({kind, view.shared_from_this(), std::move(other), std::move(description)});
    }

    void checkView(UIView& view, const std::vector<Clip>& clips) {
        const CGRect rect = inScreen(view, view.bounds());
        if (rect.size.width <= 0 || rect.size.height <= 0) return;
        if (std::string misfit = textMisfit(view); !misfit.empty()) {
            add(LayoutFinding::Kind::TextDoesNotFit, view, nullptr, ScreenText::nameOf(view) + ": text does not fit, " + misfit);
        }
        for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip) {
            if (!overlaps(clip->shown, rect)) return;  // cut off entirely: not meant to show
            if (contains(clip->shown, rect)) continue;
            add(LayoutFinding::Kind::CutByAncestor, view, clip->view,
                ScreenText::nameOf(view) + " at " + rectText(rect) + ": cut by " + ScreenText::nameOf(*clip->view) + " at " +
                    rectText(clip->shown));
            return;
        }
        // Only the part its clipping ancestors let show can meet the screen's edge.
        CGRect visible = rect;
        for (const Clip& clip : clips) visible = CGRectIntersection(visible, clip.visible);
        const CGRect screen = UIScreen::mainScreen().bounds();
        if (overlaps(screen, visible) && !contains(screen, visible)) {
            add(LayoutFinding::Kind::CutByScreen, view, nullptr,
                ScreenText::nameOf(view) + " at " + rectText(rect) + ": cut by the screen's edge");
        }
    }

    void checkSiblings(UIView& view) {
        std::vector<std::shared_ptr<UIView>> controls;
        for (const auto& subview : view.subviews()) {
            if (dynamic_cast<UIControl*>(subview.get()) && ScreenText::isShown(*subview) && !isMeant_(*subview)) {
                controls.push_back(subview);
            }
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (!overlaps(controls[i]->frame(), controls[j]->frame())) continue;
                add(LayoutFinding::Kind::OverlappingControls, *controls[i], controls[j],
                    ScreenText::nameOf(*controls[i]) + " at " + rectText(controls[i]->frame()) + " overlaps " +
                        ScreenText::nameOf(*controls[j]) + " at " + rectText(controls[j]->frame()));
            }
        }
    }
};

}  // namespace

void LayoutCheck::markMeantToClip(const std::shared_ptr<UIView>& view) { meant_.push_back(view); }

void LayoutCheck::markMeantToClipWhere(std::function<bool(const UIView&)> which) {
    meantWhere_.push_back(std::move(which));
}

bool LayoutCheck::isMeant(const UIView& view) const {
    return std::any_of(meant_.begin(), meant_.end(),
                       [&](const std::weak_ptr<UIView>& marked) { return marked.lock().get() == &view; }) ||
           std::any_of(meantWhere_.begin(), meantWhere_.end(), [&](const auto& which) { return which(view); });
}

std::vector<LayoutFinding> LayoutCheck::findingsIn(UIView& root) const {
    std::vector<LayoutFinding> found;
    Walk walk(root, [this](const UIView& view) { return isMeant(view); }, found);
    std::vector<Clip> clips;
    root.layoutIfNeeded();
    walk.visit(root, clips, false);
    if (ViewAnimations::shared().isMoving()) return found;
    for (const auto& [label, contrast] : TextContrast::measure(root, walk.texts())) {
        if (contrast >= TextContrast::kLeast) continue;
        found.push_back({LayoutFinding::Kind::LowContrast, label, nullptr,
                         ScreenText::nameOf(*label) + format(": text stands out %.1f:1 from what is under it", contrast)});
    }
    return found;
}

std::vector<LayoutFinding> LayoutCheck::findings() const {
    std::vector<std::shared_ptr<UIView>> roots;
    for (const auto& window : UIApplication::sharedApplication().windows()) roots.push_back(window);
    for (const auto& alert : UIAlertView::visibleAlerts()) roots.push_back(alert);
    for (const auto& sheet : UIActionSheet::visibleSheets()) roots.push_back(sheet);
    std::vector<LayoutFinding> found;
    for (const auto& root : roots) {
        auto more = findingsIn(*root);
        found.insert(found.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return found;
}

std::string LayoutCheck::describe(const std::vector<LayoutFinding>& findings) {
    std::string text;
    for (const auto& finding : findings) text += finding.description + "\n";
    return text;
}

}  // namespace velora::platform::ui::testing
