/*
 * Lays out the row of an unfinished transfer once, in the constructor, and afterwards only passes
 * texts, colours and progress on to the subviews. The views common to both transfer cells come
 * from the base class but are put on the content view here, with the cell's own. The cell knows no
 * task: its owner sets the values and hides or shows the parts through the label getters.
 */
#include "Classes/transfermanager/UpDownloaderTableCell.h"

#include "Classes/transfermanager/TransferCellLook.h"

namespace velora::app {

UpDownloaderTableCell::UpDownloaderTableCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : TransferTableCell(style, std::move(reuseIdentifier), {{50, 3}, {220, 20}}, 11, 43),
      waitingLabel_(TransferCellLook::label({{50, 19}, {100, 14}}, 10, UITextAlignment::Left)),
      progressView_(std::make_shared<ColoredProgressView>(CGRect{{50, 25}, {110, 10}})),
      // Under the bar, whole within the row above its separator.
      receivedSizeLabel_(TransferCellLook::label({{50, 35}, {110, 8}}, 7, UITextAlignment::Left)),
      slashLabel_(TransferCellLook::label({{165, 25}, {100, 10}}, 9, UITextAlignment::Left)),
      totalSizeLabel_(TransferCellLook::label({{165, 25}, {80, 10}}, 9, UITextAlignment::Center)),
      pausedLabel_(TransferCellLook::label({{200, 25}, {80, 10}}, 9, UITextAlignment::Right)),
      resumeBtn_(UIButton::buttonWithType(UIButtonType::Custom)),
      deleteBtn_(UIButton::buttonWithType(UIButtonType::Custom)) {
    waitingLabel_->setTextColor(TransferCellLook::grey());
    progressView_->setProgressViewStyle(UIProgressViewStyle::Default);
    receivedSizeLabel_->setTextColor(UIColor::grayColor());
    receivedSizeLabel_->setText("0.0KB/S");
    slashLabel_->setTextColor(UIColor::grayColor());
    slashLabel_->setHidden(true);
    totalSizeLabel_->setTextColor(UIColor::grayColor());
    pausedLabel_->setTextColor(UIColor::grayColor());
    pausedLabel_->setText(kPausedText);
    resumeBtn_->setFrame({{250, 7}, {30, 30}});
    deleteBtn_->setFrame({{285, 3}, {38, 38}});
    deleteBtn_->setImage(UIImage::imageNamed("delete_Task.png"));
    // Back to front: a later view lies over an earlier one where frames overlap, as slashLabel_
    // and totalSizeLabel_ do at x 165.
    const std::shared_ptr<UIView> inOrder[] = {
        cloudThumbView(),   thumbImageView(), indicateImageView(), nameLabel(),   progressView_,
        receivedSizeLabel_, slashLabel_,      totalSizeLabel_,     resumeBtn_,    deleteBtn_,
        seperator(),        waitingLabel_,    pausedLabel_,        moviePlayImage()};
    for (const auto& view : inOrder) contentView()->addSubview(view);
}

void UpDownloaderTableCell::setProgress(float progress) { progressView_->setProgress(progress); }
void UpDownloaderTableCell::setProgressBarColor(const UIColor& color) { progressView_->setTintColor(color); }
// The text shown is the transfer speed, as the parameter says; the bytes done go into
// setTotalSize() together with the total.
void UpDownloaderTableCell::setReceivedSize(const std::string& speed) { receivedSizeLabel_->setText(speed); }
void UpDownloaderTableCell::setTotalSize(const std::string& size) { totalSizeLabel_->setText(size); }
void UpDownloaderTableCell::setProgressStart() { setProgress(0.0f); }
void UpDownloaderTableCell::setProgressFinished() { setProgress(1.0f); }

// Divides as doubles, since integer division would cut a partial transfer to 0: 50 of 200 gives
// 0.25. The result goes to the float overload.
void UpDownloaderTableCell::setProgress(std::uint32_t done, std::uint64_t total) {
    setProgress(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)));
}

void UpDownloaderTableCell::setResumeBtnImage(const UIImageRef& image) { resumeBtn_->setImage(image); }

}  // namespace velora::app
