/*
 * Advances a contacts tile's shown value step by step and swaps in its completion texts.
 * startProgressAnimate starts the run, reloadData1 moves the value and decides when the timer
 * ends, and showCompletion rewrites title, message and colour. timer_ is null between runs, which
 * is why it is tested through timerValid before stopTimer uses it.
 */
#include "Classes/uikit/ContactsViewProgressBar.h"

#include "platform/foundation/Format.h"
#include "Classes/uikit/UIColorExtend.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGFloat kDateSize = 10;
constexpr CGPoint kDatePoint{200, 40};
constexpr CGFloat kMessageMinimumSize = 10;

constexpr const char* kUploadTitle = "上传通讯录";
constexpr const char* kDownloadTitle = "下载通讯录";
constexpr const char* kMergedMessage = "本机与网络互相更新";
constexpr const char* kUploadedMessage = "本机通讯录上传到云端";
constexpr const char* kDownloadedMessage = "云端通讯录覆盖到本机";

}  // namespace

ContactsViewProgressBar::ContactsViewProgressBar(CGRect frame)
    : TitledProgressPanel(frame,
                          {UIColor::blackColor(), kMessageMinimumSize, kDateSize, kDatePoint, false, false, false}) {}

std::string ContactsViewProgressBar::completedMessageFor(const std::string& title) {
    if (title == kUploadTitle) return kUploadedMessage;
    if (title == kDownloadTitle) return kDownloadedMessage;
    return kMergedMessage;
}

void ContactsViewProgressBar::startProgressAnimate() {
    if (timerValid()) return;
    setPresentValue(0);
    timer_ = startStepTimer();
}

void ContactsViewProgressBar::reloadData1() {
    setPresentValue(presentValue() + kStep);
    // The step may overshoot, so the value is cut back to the target: with a target of 50, 49.6
    // becomes 50.4 and then 50.
    if (presentValue() >= currentValue()) {
        setPresentValue(currentValue());
        if (isFinsh() && timerValid()) {
            stopTimer();
            showCompletion();
        }
        // A finished tile has had timer_ cleared just above, so this stop serves a tile that
        // reached its target unfinished.
        if (!isNetError() && timerValid()) stopTimer();
    }
    setNeedsDisplay();
}

void ContactsViewProgressBar::showCompletion() {
    // completedMessageFor matches the action title, so it needs the one from before the change:
    // 上传通讯录 turns into 已上传通讯录完成 with kUploadedMessage.
    const std::string oldTitle = titleStr();
    setTitle(format(kCompletedTitleFormat, oldTitle), completedMessageFor(oldTitle));
    setProgressColor(UIColorExtend::getColor(kFinishedColor));
}

void ContactsViewProgressBar::stopTimer() {
    timer_->invalidate();
    timer_.reset();
}

void ContactsViewProgressBar::pressEnded() {
    if (auto delegate = delegate_.lock()) delegate->buttonPressAction(typeTag());
}

}  // namespace velora::app
