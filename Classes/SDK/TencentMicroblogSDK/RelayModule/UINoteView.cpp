/*
 * Builds the note from three sibling views and runs its cycle of show, fade and hide.
 * showNoteViewAfter waits on the main run loop, then sets the text and calls showNoteView, whose
 * finished fade ends in hidenView. The delayed call and the fade's completion hold the note
 * weakly, so neither keeps it alive. Both methods need the note to be owned by a shared_ptr
 * already.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIStringDrawing.h"

namespace velora::app {

namespace {

constexpr CGFloat kLabelY = 105;

}  // namespace

UINoteView::UINoteView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    // A sibling of the picture and the label, not their parent, so its alpha doesn't dim them.
    square_ = std::make_shared<UIView>(CGRect{{0, 0}, {160, 160}});
    square_->setBackgroundColor(UIColor::blackColor());
    square_->layer().setCornerRadius(3);
    square_->setTag(kSquareTag);
    addSubview(square_);

    picture_ = std::make_shared<UIImageView>(CGRect{{46, 30}, {67, 56}});
    picture_->setImage(UIImage::imageNamed("netError.png"));
    picture_->setTag(kPictureTag);
    addSubview(picture_);

    label_ = std::make_shared<UILabel>();
    label_->setTag(kLabelTag);
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(UILineBreakMode::Clip);
    label_->setTextColor(UIColor::whiteColor());
    label_->setFont(UIFont::systemFontOfSize(15));
    label_->setBackgroundColor(UIColor::clearColor());
    addSubview(label_);
    setHidden(true);
}

CGSize UINoteView::setNoteText(const std::string& text) {
    if (text.empty()) return {0, 0};
    const CGSize size = UIStringDrawing::sizeWithFont(text, label_->font(), {kTextWidth, 1e9});
    label_->setText(text);
    // Centred by the measured width: in a note 160 wide, text 100 wide starts at x = 30.
    label_->setFrame({{(bounds().size.width - size.width) / 2, kLabelY}, size});
    return size;
}

void UINoteView::showNoteView() {
    setHidden(false);
    // The last fade left both alphas at 0, so they are reset before each show. The picture isn't
    // faded and stays until the note hides.
    square_->setAlpha(0.6);
    label_->setAlpha(1.0);
    const std::weak_ptr<UINoteView> note = std::static_pointer_cast<UINoteView>(shared_from_this());
    UIView::animateWithDuration(
        kFadeSeconds, 0, UIViewAnimationOptionCurveEaseInOut,
        [this] {
            square_->setAlpha(0);
            label_->setAlpha(0);
        },
        // A fade that a newer note took over leaves that note shown.
        [note](bool finished) {
            if (auto shown = note.lock(); shown && finished) shown->hidenView();
        });
}

void UINoteView::showNoteViewAfter(const std::string& text, double seconds) {
    const std::weak_ptr<UINoteView> note = std::static_pointer_cast<UINoteView>(shared_from_this());
    RunLoop::main().performAfter(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)),
                                 [note, text] {
                                     if (auto shown = note.lock()) {
                                         // Empty text leaves the label as it was, so the note then
                                         // shows its previous text.
                                         shown->setNoteText(text);
                                         shown->showNoteView();
                                     }
                                 });
}

void UINoteView::hidenView() { setHidden(true); }

}  // namespace velora::app
