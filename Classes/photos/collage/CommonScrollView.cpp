/*
 * Builds and runs a two-list picker bar whose entries are told apart by their button tags.
 * initWithFrame must come first, then getScrollData, which fills both lists, places their markers
 * and ends by showing the layouts. From there a mode button goes through changeImageView to
 * scrollSelectType, which swaps the lists, and a tapped entry goes to chooseImg, which passes its
 * tag to the editor and moves the marker of the list it belongs to.
 */
#include "Classes/photos/collage/CommonScrollView.h"

#include "Classes/photos/collage/PuzzleViewController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

namespace velora::app {
namespace {

// The lists start just below the mode buttons, which end at 1 + 28 = 29, and 30 + 96 reaches the
// bar's height of 126.
constexpr CGFloat kListTop = 30;
constexpr CGFloat kListHeight = 96;
constexpr CGFloat kEntryLeft = 15;
constexpr CGFloat kEntryTop = 13;
constexpr CGFloat kLayoutStep = 75;
constexpr CGFloat kFrameStep = 90;
constexpr CGSize kLayoutIconSize{55, 73};
constexpr CGSize kFrameThumbnailSize{78, 78};
// Each marker starts around entry 0, 2 points larger on every side: the first icon is at (15, 13)
// sized 55 by 73, its marker at (13, 11) sized 59 by 77.
constexpr CGRect kLayoutMarkerFrame{{13, 11}, {59, 77}};
constexpr CGRect kFrameMarkerFrame{{13, 11}, {82, 82}};

CGPoint centreOf(CGRect rect) {
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

}  // namespace

CommonScrollView::CommonScrollView(CGRect frame) : UIView(frame) {
    auto background = std::make_shared<UIImageView>(CGRect{{0, 0}, {frame.size.width, kHeight}});
    background->setImage(UIImage::imageNamed(kBackgroundImage));
    addSubview(background);
}

std::shared_ptr<CommonScrollView> CommonScrollView::initWithFrame(CGRect frame) {
    auto bar = std::make_shared<CommonScrollView>(frame);
    // The buttons are made here because weak_from_this is still empty while the constructor runs.
    bar->btn1_ = bar->makeModeButton(5, kLayoutsButtonTag, kLayoutsTitle);
    bar->btn2_ = bar->makeModeButton(64, kFramesButtonTag, kFramesTitle);
    return bar;
}

std::shared_ptr<UIButton> CommonScrollView::makeModeButton(CGFloat x, int tag, const char* title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame({{x, 1}, {57, 28}});
    button->setTag(tag);
    auto label = std::make_shared<UILabel>(CGRect{{10, 0}, {57, 28}});
    label->setText(title);
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    button->addSubview(label);
    button->addTarget(weak_from_this(), [this](UIControl& sender) { changeImageView(sender); });
    addSubview(button);
    return button;
}

void CommonScrollView::getScrollData(const std::vector<std::vector<std::string>>& lists,
                                     std::weak_ptr<PuzzleViewController> editor) {
    viewController_ = std::move(editor);
    dataArr_ = lists;
    // Exactly two lists are kept, so indexes 0 and 1 stay valid when fewer arrive; a missing one
    // becomes empty.
    dataArr_.resize(2);
    // These content widths are provisional: scrollSelectType sets the final one whenever it shows
    // a list, 75 per layout or 95 per frame.
    scrollView_ = makeList(80, dataArr_[0].size());
    scrollView2_ = makeList(85, dataArr_[1].size());
    addEntries(*scrollView_, dataArr_[0], kLayoutTagBase, kLayoutStep, kLayoutIconSize);
    addEntries(*scrollView2_, dataArr_[1], kFrameTagBase, kFrameStep, kFrameThumbnailSize);
    select_ = std::make_shared<UIImageView>(kLayoutMarkerFrame);
    select_->setImage(UIImage::imageNamed(kMarkerImage));
    scrollView_->addSubview(select_);
    select2_ = std::make_shared<UIImageView>(kFrameMarkerFrame);
    select2_->setImage(UIImage::imageNamed(kMarkerImage));
    scrollView2_->addSubview(select2_);
    scrollSelectType(kLayoutsButtonTag);
}

std::shared_ptr<UIScrollView> CommonScrollView::makeList(CGFloat contentStep, std::size_t count) {
    auto list = std::make_shared<UIScrollView>(CGRect{{0, kListTop}, {frame().size.width, kListHeight}});
    list->setShowsHorizontalScrollIndicator(false);
    list->setShowsVerticalScrollIndicator(false);
    list->setBackgroundColor(UIColor::clearColor());
    list->setDelegate(std::shared_ptr<UIScrollViewDelegate>(shared_from_this(), this));
    list->setContentSize({contentStep * static_cast<CGFloat>(count), 50});
    addSubview(list);
    return list;
}

void CommonScrollView::addEntries(UIScrollView& list, const std::vector<std::string>& names, int tagBase,
                                  CGFloat step, CGSize size) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({{kEntryLeft + step * static_cast<CGFloat>(i), kEntryTop}, size});
        button->setTag(tagBase + static_cast<int>(i));
        button->setImage(UIImage::imageNamed(names[i]));
        button->setBackgroundColor(UIColor::clearColor());
        button->addTarget(weak_from_this(), [this](UIControl& sender) { chooseImg(sender); });
        list.addSubview(button);
    }
}

void CommonScrollView::changeImageView(UIControl& modeButton) {
    btn1_->setImage(nullptr);
    btn2_->setImage(nullptr);
    if (auto* pressed = dynamic_cast<UIButton*>(&modeButton)) pressed->setImage(UIImage::imageNamed(kModeOnImage));
    scrollSelectType(modeButton.tag() == kLayoutsButtonTag ? kLayoutsButtonTag : kFramesButtonTag);
}

void CommonScrollView::scrollSelectType(int type) {
    // A mode button can be pressed before getScrollData has made the lists.
    if (!scrollView_) return;
    const bool layouts = type == kLayoutsButtonTag;
    scrollView_->setHidden(!layouts);
    scrollView2_->setHidden(layouts);
    // Four layouts end at 15 + 3 * 75 + 55 = 295, within 4 * 75 = 300; four frames end at 363,
    // within 380.
    if (layouts) scrollView_->setContentSize({kLayoutStep * static_cast<CGFloat>(dataArr_[0].size()), 50});
    else scrollView2_->setContentSize({95 * static_cast<CGFloat>(dataArr_[1].size()), 50});
}

void CommonScrollView::chooseImg(UIControl& button) {
    // The editor gets the raw tag, such as 203 for the fourth frame; if the editor is gone, the
    // marker still moves.
    if (auto editor = viewController_.lock()) editor->changeImageStyle(button.tag());
    // Tags below 200 mean layouts, so that list can hold at most 100 entries.
    auto& marker = button.tag() < kFrameTagBase ? select_ : select2_;
    UIView::beginAnimations("Curl");
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
    UIView::setAnimationDuration(kMarkerAnimationDuration);
    marker->setCenter(centreOf(button.frame()));
    UIView::commitAnimations();
}

}  // namespace velora::app
