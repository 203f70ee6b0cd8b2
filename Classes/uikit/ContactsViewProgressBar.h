#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "Classes/uikit/NewProgressBarDelegate.h"
#include "Classes/uikit/TitledProgressPanel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The action tile of the contacts screen: a press reports the tile's tag to
// its delegate; while the action runs the shown value climbs 0.8 per step
// towards the target, and once finished the title becomes the completion
// title ("已合并通讯录完成", ...) with its message and a grey done part. A
// network error keeps the timer running at the target until the tile is
// finished. Setters only store; the owner redraws. Main thread only.
class ContactsViewProgressBar : public TitledProgressPanel {
public:
    static constexpr float kStep = 0.8f;
    static constexpr const char* kCompletedTitleFormat = "已%@完成";
    static constexpr const char* kFinishedColor = "CCCCCC";

    explicit ContactsViewProgressBar(CGRect frame);

    // Not owned.
    void setProgressBarDelegate(std::weak_ptr<NewProgressBarDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isNetError() const { return isNetError_; }
    void setIsNetError(bool failed) { isNetError_ = failed; }
    const TimerRef& timer() const { return timer_; }

    // With no valid timer: the shown value starts at 0 and the timer starts.
    void startProgressAnimate();
    void reloadData1() override;

    // The message shown under a completion title, by the old title.
    static std::string completedMessageFor(const std::string& title);

protected:
    void pressEnded() override;

private:
    std::weak_ptr<NewProgressBarDelegate> delegate_;
    TimerRef timer_;
    std::atomic<bool> isNetError_ = false;

    bool timerValid() const { return timer_ && timer_->isValid(); }
    void stopTimer();
    void showCompletion();
};

}  // namespace velora::app
