/*
 * Turns the stack of navigation items into views and a painted background. Changes to the stack go
 * through layoutItems, which drops the views on show, picks new ones from the top item and the one
 * below it, and ends in placeItems. A layout pass runs only placeItems, so the views survive it.
 * drawRect paints the button frames at the places placeItems gave. A back tap reaches backTapped,
 * where the delegate may refuse the pop. The bar must be held by a shared_ptr before items are set
 * or pushed, since both call shared_from_this.
 */
#include "platform/ui/controllers/UINavigationBar.h"

#include <algorithm>
#include <utility>

#include "platform/ui/controllers/BarAppearance.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/PlatformTitles.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kEdgeMargin = 5;
constexpr CGFloat kBackPadding = 14;
constexpr CGFloat kBackTitleShift = 4;

}  // namespace

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    const bool wasTranslucent = isTranslucent();
    barStyle_ = style;
    lookChanged(wasTranslucent);
}

void UINavigationBar::setTranslucent(bool translucent) {
    const bool wasTranslucent = isTranslucent();
    translucent_ = translucent;
    lookChanged(wasTranslucent);
}

// Compares the effective state, not the flag: a bar with translucent_ set that goes from Default
// to BlackTranslucent was translucent before and still is, so it redraws but the delegate hears
// nothing. Callers must read wasTranslucent before they change the field.
void UINavigationBar::lookChanged(bool wasTranslucent) {
    setNeedsDisplay();
    if (isTranslucent() == wasTranslucent) return;
    if (auto delegate = delegate_.lock()) delegate->navigationBarDidChangeTranslucency(*this);
}

bool UINavigationBar::respondsToSetBackgroundImage() { return systemVersionIsAtLeast(5); }

void UINavigationBar::setBackgroundImage(UIImageRef image, UIBarMetrics metrics) {
    // Storing null brings the gradient back, since drawRect tests the image it gets and not
    // whether the map has an entry.
    backgroundImages_[metrics] = std::move(image);
    setNeedsDisplay();
}

UIImageRef UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    auto found = backgroundImages_.find(metrics);
    return found == backgroundImages_.end() ? nullptr : found->second;
}

void UINavigationBar::setItems(std::vector<UINavigationItemRef> items, bool /*animated*/) {
    assertMainThread();
    // Old items are detached before the new ones are attached; in the other order an item present
    // in both lists would end up with no bar.
    for (const auto& item : items_) item->setBar({});
    items_ = std::move(items);
    auto self = std::static_pointer_cast<UINavigationBar>(shared_from_this());
    for (const auto& item : items_) item->setBar(self);
    layoutItems();
}

void UINavigationBar::pushNavigationItem(UINavigationItemRef item, bool /*animated*/) {
    assertMainThread();
    item->setBar(std::static_pointer_cast<UINavigationBar>(shared_from_this()));
    items_.push_back(std::move(item));
    layoutItems();
}

UINavigationItemRef UINavigationBar::popNavigationItemAnimated(bool /*animated*/) {
    assertMainThread();
    if (items_.empty()) return nullptr;
    // This copy keeps the item alive after pop_back, for the delegate call and the caller.
    UINavigationItemRef popped = items_.back();
    items_.pop_back();
    popped->setBar({});
    layoutItems();
    if (auto delegate = delegate_.lock()) delegate->navigationBarDidPopItem(*this, *popped);
    return popped;
}

UINavigationItemRef UINavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

UINavigationItemRef UINavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// Needs an item below the top one, because backItem() is used without a null check; layoutItems
// makes a back button only when there is one.
std::string UINavigationBar::backTitle() const {
    UINavigationItemRef back = backItem();
    if (back->backBarButtonItem() && !back->backBarButtonItem()->title().empty()) {
        return back->backBarButtonItem()->title();
    }
    return back->title().empty() ? platformTitle(PlatformTitle::Back) : back->title();
}

void UINavigationBar::backTapped() {
    UINavigationItemRef top = topItem();
    if (!top) return;
    auto delegate = delegate_.lock();
    // A delegate may change the stack itself and answer false, as UINavigationController does; if
    // it answered true after that, the bar would take off a second item.
    if (!delegate || delegate->navigationBarShouldPopItem(*this, *top)) popNavigationItemAnimated(true);
}

void UINavigationBar::layoutSubviews() { placeItems(); }

void UINavigationBar::layoutItems() {
    assertMainThread();
    for (const auto& view : {leftView_, rightView_, centreView_}) {
        // A custom view or title view may have been moved to another parent since it was shown;
        // the superview test leaves it there.
        if (view && view->superview().get() == this) view->removeFromSuperview();
    }
    if (promptLabel_) promptLabel_->removeFromSuperview();
    promptLabel_.reset();
    leftView_.reset();
    rightView_.reset();
    centreView_.reset();
    // backButton_ and titleLabel_ are second handles on the views in leftView_ and centreView_, so
    // they are cleared together with them.
    backButton_.reset();
    titleLabel_.reset();
    UINavigationItemRef top = topItem();
    if (!top) return;
    // A space has no view, so a space as left item does not keep the back button away.
    if (UIBarButtonItemRef item = top->leftBarButtonItem(); item && item->view()) {
        leftView_ = item->view();
    } else if (backItem() && !top->hidesBackButton()) {
        backButton_ = makeBackButton();
        leftView_ = backButton_;
    }
    if (UIBarButtonItemRef item = top->rightBarButtonItem(); item && item->view()) rightView_ = item->view();
    if (top->titleView()) {
        centreView_ = top->titleView();
    } else {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->setText(top->title());
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(20));
        titleLabel_->setTextColor(UIColor::whiteColor());
        titleLabel_->setShadowColor(BarAppearance::titleShadowColor());
        titleLabel_->setBackgroundColor(UIColor::clearColor());
        titleLabel_->setTextAlignment(UITextAlignment::Center);
        centreView_ = titleLabel_;
    }
    if (!top->prompt().empty()) promptLabel_ = makePromptLabel(top->prompt());
    for (const auto& view : {leftView_, rightView_, centreView_, std::shared_ptr<UIView>(promptLabel_)}) {
        if (view) addSubview(view);
    }
    placeItems();
}

std::shared_ptr<UIButton> UINavigationBar::makeBackButton() {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(backTitle());
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(UIFont::smallSystemFontSize()));
    button->titleLabel()->setShadowColor(BarAppearance::titleShadowColor());
    // The title sits centred on the part right of the arrow.
    button->setTitleEdgeInsets({0, kBackTitleShift, 0, -kBackTitleShift});
    // Measured only now, as the result depends on the title and font set above. A title 40 wide
    // gives a button 40 + 2 * 14 = 68 wide; placeItems later takes the size from these bounds.
    const CGFloat width = UIStringDrawing::sizeWithFont(button->currentTitle(), button->titleLabel()->font()).width;
    button->setBounds({{}, {width + 2 * kBackPadding, BarAppearance::kButtonHeight}});
    // The bar owns the button and the button owns this closure, so a strong reference would keep
    // the bar alive for good.
    std::weak_ptr<UINavigationBar> weak = std::static_pointer_cast<UINavigationBar>(shared_from_this());
    button->addTarget(weak, [weak](UIControl&) {
        if (auto bar = weak.lock()) bar->backTapped();
    });
    return button;
}

std::shared_ptr<UILabel> UINavigationBar::makePromptLabel(const std::string& prompt) const {
    auto label = std::make_shared<UILabel>();
    label->setText(prompt);
    label->setFont(UIFont::systemFontOfSize(UIFont::smallSystemFontSize()));
    label->setTextColor(UIColor::whiteColor());
    label->setShadowColor(BarAppearance::titleShadowColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(UITextAlignment::Center);
    return label;
}

CGSize UINavigationBar::sizeThatFits(CGSize /*size*/) const {
    UINavigationItemRef top = topItem();
    return {bounds().size.width, top && !top->prompt().empty() ? kHeightWithPrompt : kHeight};
}

void UINavigationBar::placeItems() {
    const CGFloat width = bounds().size.width;
    // The buttons and title share what the prompt's strip leaves.
    const CGFloat top = promptLabel_ ? kPromptHeight : 0;
    const CGFloat height = bounds().size.height - top;
    if (promptLabel_) promptLabel_->setFrame({{kEdgeMargin, 0}, {std::max<CGFloat>(0, width - 2 * kEdgeMargin), top}});
    // Centres within the strip below the prompt: in a bar 74 high with a prompt, top is 30 and
    // height 44, so a view 30 high gets y = 30 + 7 = 37.
    auto centredY = [top, height](CGFloat itemHeight) { return top + (height - itemHeight) / 2; };
    CGFloat left = kEdgeMargin;
    if (leftView_) {
        const CGSize size = leftView_->bounds().size;
        leftView_->setFrame({{left, centredY(size.height)}, size});
        left += size.width + kEdgeMargin;
    }
    CGFloat right = width - kEdgeMargin;
    if (rightView_) {
        const CGSize size = rightView_->bounds().size;
        right -= size.width;
        rightView_->setFrame({{right, centredY(size.height)}, size});
        right -= kEdgeMargin;
    }
    if (!centreView_) return;
    // A title view keeps its own size and is centred on the bar whatever room the buttons leave;
    // only the bar's own label is fitted between them.
    if (centreView_ != titleLabel_) {
        const CGSize size = centreView_->bounds().size;
        centreView_->setFrame({{(width - size.width) / 2, centredY(size.height)}, size});
        return;
    }
    // The title stays centred on the bar, as wide as the buttons leave room for.
    const CGFloat half = std::max<CGFloat>(0, std::min(width / 2 - left, right - width / 2));
    titleLabel_->setFrame({{width / 2 - half, top}, {2 * half, height}});
}

void UINavigationBar::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    if (UIImageRef image = backgroundImageForBarMetrics(UIBarMetrics::Default)) {
        image->drawInRect(bounds());
    } else {
        BarAppearance::drawBackground(*context, bounds(), barStyle_, tintColor_);
    }
    // The frame is painted by the bar and not by the button, from the button's current frame and
    // highlight state.
    if (backButton_) {
        BarAppearance::drawButtonFrame(*context, backButton_->frame(), BarAppearance::ButtonShape::Back, barStyle_,
                                       tintColor_, backButton_->isHighlighted());
    }
    UINavigationItemRef top = topItem();
    if (!top) return;
    // On a navigation bar plain items have a frame too.
    for (const UIBarButtonItemRef& item : {top->leftBarButtonItem(), top->rightBarButtonItem()}) {
        if (item) BarAppearance::drawItemFrame(*context, *item, *this, barStyle_, tintColor_, true);
    }
}

}  // namespace velora::platform::ui
