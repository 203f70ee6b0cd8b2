/*
 * Runs the collage canvas: it builds one tile per photo from the first layout, then moves those
 * tiles when a layout is chosen or two photos are swapped. getAllImage prepares the lists that
 * viewDidLoad and buildCanvas read, so it has to come first. A long press goes through beginSwap,
 * moveSwap and endSwap, which share dragging_, the start and current tile indices and the last
 * finger position. The order of viewArr_ stays fixed throughout; swaps and layout changes alter
 * the tiles' frames.
 */
#include "Classes/photos/collage/PuzzleViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/gestures/UILongPressGestureRecognizer.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"

namespace velora::app {
namespace {

// Opens an animation block: frame changes made after it are animated until the caller calls
// UIView::commitAnimations, so each call needs its commit.
void beginCurl(double seconds) {
    UIView::beginAnimations("Curl");
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
    UIView::setAnimationDuration(seconds);
}

}  // namespace

PuzzleViewController::PuzzleViewController() = default;

// The save panel registers its observers under this pointer, so they must be gone before the
// address is.
PuzzleViewController::~PuzzleViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (time_) time_->invalidate();
}

// Needs a shared_ptr owner, so it cannot be called from the constructor. Handlers capture the weak
// result because the editor owns the views that hold them, and a strong capture would form a
// cycle.
std::weak_ptr<PuzzleViewController> PuzzleViewController::weakSelf() {
    return std::static_pointer_cast<PuzzleViewController>(shared_from_this());
}

void PuzzleViewController::getAllImage(const std::vector<UIImageRef>& pictures) {
    imageArr_ = pictures;
    PicArr_ = PuzzleLayoutTable::layoutsFor(pictures.size());
    imageAllType_ = PuzzleLayoutTable::allIconNames();
    viewArr_.clear();
    const bool hasLayouts = !PicArr_.empty();
    // The layout icons come first and the frame thumbnails second. Three photos pick
    // imageAllType_[1], "31.png" to "35.png"; hasLayouts also keeps the unsigned subtraction from
    // wrapping for fewer than two photos.
    typeArr_ = {hasLayouts ? imageAllType_[pictures.size() - PuzzleLayoutTable::kFewestPictures]
                           : std::vector<std::string>{},
                hasLayouts ? PuzzleLayoutTable::frameThumbnailNames() : std::vector<std::string>{}};
    photoTypeArr_ = PuzzleLayoutTable::frameOverlayNames();
}

void PuzzleViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setFrame(UIScreen::mainScreen().bounds());
    auto background = std::make_shared<UIImageView>(kBackgroundFrame);
    background->setImage(UIImage::imageNamed(kBackgroundImage));
    view()->addSubview(background);
    bgView_ = std::make_shared<UIView>(kWorkAreaFrame);
    bgView_->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(bgView_);
    creatToolbar();
    buildCanvas();

    const auto self = weakSelf();
    auto press = std::make_shared<UILongPressGestureRecognizer>(self, [self](UIGestureRecognizer& recognizer) {
        if (auto editor = self.lock()) editor->longPressGetImage(recognizer);
    });
    press->setMinimumPressDuration(kLongPressSeconds);
    // This pointer aims at the delegate base but shares the editor's own reference count, so no
    // second owner with a count of its own is created.
    press->setDelegate(std::shared_ptr<UIGestureRecognizerDelegate>(shared_from_this(), this));
    bgView_->addGestureRecognizer(press);
    bgView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(
        self, [self](UIGestureRecognizer& recognizer) {
            if (auto editor = self.lock()) editor->selectImageView(recognizer);
        }));

    bottomBar_ = CommonScrollView::initWithFrame(kBarFrame);
    bottomBar_->setBackgroundColor(UIColor::clearColor());
    bottomBar_->getScrollData(typeArr_, self);
    view()->addSubview(bottomBar_);

    // The progress view is only prepared here; addSaveView puts it on the dimmer, so the panel
    // must not open before the view has loaded.
    progressHUD_ = std::make_shared<ProgressHUD>(kProgressFrame);
    progressHUD_->setLabelText(kLoadingText);
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    progressHUD_->setHidden(true);
    creatPicFile();
}

void PuzzleViewController::creatToolbar() {
    navToolbar_ = std::make_shared<UIToolbar>(kToolbarFrame);
    // Its buttons stand where the work area has them, whatever the column's width.
    navToolbar_->setAutoresizingMask(UIViewAutoresizingNone);
    navToolbar_->setClipsToBounds(true);
    auto bar = std::make_shared<UIImageView>(CGRect{{0, 0}, {817, 48}});
    bar->setImage(UIImage::imageNamed(kToolbarImage));
    bar->setClipsToBounds(true);
    navToolbar_->insertSubviewAtIndex(bar, 1);

    saveButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    saveButton_->setFrame(kSaveButtonFrame);
    saveButton_->setBackgroundColor(UIColor::clearColor());
    saveButton_->setBackgroundImage(UIImage::imageNamed(kSaveButtonImage));
    saveButton_->setTitle(std::string(kSaveButtonTitle));
    saveButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    saveButton_->setTitleColor(UIColor::whiteColor());
    saveButton_->setTitleColor(UIColor::greenColor(), UIControlStateHighlighted);
    const auto self = weakSelf();
    saveButton_->addTarget(self, [self](UIControl&) {
        if (auto editor = self.lock()) editor->saveAndshare();
    });
    navToolbar_->addSubview(saveButton_);

    auto title = std::make_shared<UILabel>(kTitleFrame);
    title->setText(kTitle);
    title->setTextAlignment(UITextAlignment::Center);
    title->setTextColor(UIColor::whiteColor());
    title->setBackgroundColor(UIColor::clearColor());
    navToolbar_->addSubview(title);

    // With a navigation controller the bar hangs in that controller's view, so its frame is
    // measured there and not in the editor's view.
    if (auto navigation = navigationController()) navigation->view()->addSubview(navToolbar_);
    else view()->addSubview(navToolbar_);
}

// Entry 0 of the layout is the canvas and entry i the tile for photo i - 1, tagged kTileTagBase +
// i, so the first tile has tag 1001. With no layouts nothing is built, and photoView_, photoView2_
// and selectView_ stay null.
void PuzzleViewController::buildCanvas() {
    if (PicArr_.empty()) return;
    const auto& layout = PicArr_.front();
    photoView_ = std::make_shared<UIImageView>(CGRectFromString(layout[0]));
    // Image views ignore touches by default, and the tiles inside would then get none.
    photoView_->setUserInteractionEnabled(true);
    bgView_->addSubview(photoView_);
    for (std::size_t i = 1; i < layout.size(); ++i) {
        auto tile = MyScrollView::initWithFrame(CGRectFromString(layout[i]));
        tile->getImage(imageArr_[i - 1]);
        tile->setTag(kTileTagBase + static_cast<int>(i));
        photoView_->addSubview(tile);
        viewArr_.push_back(std::move(tile));
    }
    // Added after the tiles so that the frame picture lies over them, with touches off so that
    // they pass through to the tiles.
    photoView2_ = std::make_shared<UIImageView>(CGRect{{0, 0}, photoView_->frame().size});
    photoView2_->setImage(UIImage::imageNamed(photoTypeArr_.front()));
    photoView2_->setUserInteractionEnabled(false);
    photoView_->addSubview(photoView2_);
    selectView_ = std::make_shared<UIImageView>();
    selectView_->setImage(UIImage::imageNamed(kSelectionImage));
    selectView_->setHidden(true);
    // The red frame hangs in the editor's view, not on the canvas: its coordinates then match
    // hitRectOf, and it stays out of the rendered collage.
    view()->addSubview(selectView_);
}

bool PuzzleViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeRight || orientation == UIInterfaceOrientation::LandscapeLeft;
}

// One tag carries both kinds of choice: tags below kFrameTagBase pick a layout, the others a
// frame. kLayoutTagBase + 2 applies PicArr_[2]. A tag below its base wraps to a huge index and is
// ignored like one past the end.
void PuzzleViewController::changeImageStyle(int tag) {
    if (tag < CommonScrollView::kFrameTagBase) {
        const auto index = static_cast<std::size_t>(tag - CommonScrollView::kLayoutTagBase);
        if (index >= PicArr_.size()) return;
        beginCurl(kChangeAnimationSeconds);
        resetFrame(PicArr_[index]);
        UIView::commitAnimations();
        return;
    }
    const auto index = static_cast<std::size_t>(tag - CommonScrollView::kFrameTagBase);
    if (photoView2_ && index < photoTypeArr_.size()) photoView2_->setImage(UIImage::imageNamed(photoTypeArr_[index]));
}

void PuzzleViewController::resetFrame(const PuzzleLayoutTable::Layout& layout) {
    // A layout has one entry more than there are tiles, so three tiles need four texts; anything
    // else is refused before a frame is touched.
    if (!photoView_ || layout.size() != viewArr_.size() + 1) return;
    photoView_->setFrame(CGRectFromString(layout[0]));
    // The frame picture is a child of the canvas, so it starts at zero and takes just the new
    // size.
    photoView2_->setFrame({{0, 0}, photoView_->frame().size});
    for (std::size_t i = 1; i < layout.size(); ++i) viewArr_[i - 1]->resetNewFrame(CGRectFromString(layout[i]));
}

// Shifts the tile's frame from canvas to editor coordinates and widens it by the margin on each
// side. A tile at (8, 7) sized 165 by 460 on the canvas at (225, 10) gives x 8 + 225 - 4 = 229, y
// 7 + 10 + 80 - 4 = 93 and size 173 by 468. The work area's x origin is 0 and is left out; it
// would have to be added if it changed.
CGRect PuzzleViewController::hitRectOf(const MyScrollView& tile) const {
    const CGRect frame = tile.frame();
    const CGPoint canvas = photoView_->frame().origin;
    return {{frame.origin.x + canvas.x - kHitMargin, frame.origin.y + canvas.y + kWorkAreaFrame.origin.y - kHitMargin},
            {frame.size.width + 2 * kHitMargin, frame.size.height + 2 * kHitMargin}};
}

void PuzzleViewController::longPressGetImage(UIGestureRecognizer& recognizer) {
    // The point is taken in the editor's view, the same space as hitRectOf and the red frame.
    const CGPoint point = recognizer.locationInView(view().get());
    switch (recognizer.state()) {
        case UIGestureRecognizerState::Began: beginSwap(point); break;
        case UIGestureRecognizerState::Changed: moveSwap(point); break;
        case UIGestureRecognizerState::Ended: endSwap(); break;
        default: break;
    }
}

// The touched tile under the finger, else the last touched one; -1 for none.
int PuzzleViewController::pressedTile(CGPoint point) const {
    int taken = -1;
    for (std::size_t i = 0; i < viewArr_.size(); ++i) {
        if (!viewArr_[i]->select()) continue;
        taken = static_cast<int>(i);
        if (CGRectContainsPoint(hitRectOf(*viewArr_[i]), point)) return taken;
    }
    return taken;
}

void PuzzleViewController::beginSwap(CGPoint point) {
    const int tile = pressedTile(point);
    if (tile < 0) return;
    dragging_ = true;
    // Both indices start on the same tile, so lifting the finger without reaching another tile
    // swaps nothing.
    firstSelecPic_ = nowSelectPic_ = tile;
    selectView_->setFrame(hitRectOf(*viewArr_[static_cast<std::size_t>(tile)]));
    // The fixed caps keep the border's edges unstretched whatever size the tile has.
    selectView_->setImage(UIImage::imageNamed(kSelectionImage)->stretchableImageWithLeftCapWidth(kRedCaps, kRedCaps));
    selectView_->setHidden(false);
    view()->bringSubviewToFront(selectView_);
    oldPoint_ = point;
}

void PuzzleViewController::moveSwap(CGPoint point) {
    if (!dragging_) return;
    const CGPoint previous = oldPoint_;
    // Updated even while a snap is running. If the finger moves 30 points during the snap and 5
    // after it, the frame moves 5 and does not jump by 35.
    oldPoint_ = point;
    if (isAnimations_) return;
    const CGPoint centre = selectView_->center();
    // Moves by the finger's step rather than to the finger, so the frame keeps its distance from
    // the touch point.
    selectView_->setCenter({centre.x + point.x - previous.x, centre.y + point.y - previous.y});
    for (std::size_t i = 0; i < viewArr_.size(); ++i) {
        // The frame's centre starts inside the tile it covers, so without this skip every small
        // movement would snap it back there.
        if (static_cast<int>(i) == nowSelectPic_) continue;
        // The frame's centre decides, not the finger. Where the margins of two tiles overlap, the
        // earlier tile in viewArr_ wins.
        if (CGRectContainsPoint(hitRectOf(*viewArr_[i]), selectView_->center())) {
            snapTo(static_cast<int>(i));
            return;
        }
    }
}

// Blocks movement for 0.2 seconds, a little longer than the 0.15 second slide, so dragging resumes
// once the frame has settled. moveSwap gets here only with the flag clear, and the timer clears it
// again through userEnabel.
void PuzzleViewController::snapTo(int tile) {
    isAnimations_ = true;
    const auto self = weakSelf();
    time_ = RunLoop::main().performAfter(seconds(kSnapSeconds), [self] {
        if (auto editor = self.lock()) editor->userEnabel();
    });
    beginCurl(kSnapAnimationSeconds);
    selectView_->setFrame(hitRectOf(*viewArr_[static_cast<std::size_t>(tile)]));
    UIView::commitAnimations();
    nowSelectPic_ = tile;
}

void PuzzleViewController::endSwap() {
    if (!dragging_) return;
    if (nowSelectPic_ != firstSelecPic_) {
        auto& first = *viewArr_[static_cast<std::size_t>(firstSelecPic_)];
        auto& now = *viewArr_[static_cast<std::size_t>(nowSelectPic_)];
        // Copied before the first tile moves, since its old frame is gone after the next call. The
        // frames are read from the tiles, not from the layout, so a second swap builds on the
        // first.
        const CGRect firstFrame = first.frame();
        beginCurl(kChangeAnimationSeconds);
        first.resetNewFrame(now.frame());
        now.resetNewFrame(firstFrame);
        UIView::commitAnimations();
    }
    // A tile left marked as touched would be picked by pressedTile at the next press, even with
    // the finger elsewhere.
    for (const auto& tile : viewArr_) tile->setSelect(false);
    firstSelecPic_ = nowSelectPic_ = 0;
    dragging_ = false;
    selectView_->setHidden(true);
}

}  // namespace velora::app
