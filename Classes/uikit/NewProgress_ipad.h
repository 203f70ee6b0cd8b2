#pragma once

#include <atomic>

#include "Classes/uikit/TitledProgressPanel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The used-space bar of the settings screen: sweeps the shown value down
// from 100 to the target (isRemember) or up towards it at 0.4 per step, or
// shows the target at once (setTargetValue). At most one kept timer runs; it
// stops at the target when counting down, or when finished counting up.
// Main thread only.
class NewProgress_ipad : public TitledProgressPanel {
public:
    static constexpr float kStep = 0.4f;

    explicit NewProgress_ipad(CGRect frame);
    ~NewProgress_ipad() override;

    bool isRemember() const { return isRemember_; }
    void setIsRemember(bool countsDown) { isRemember_ = countsDown; }
    const TimerRef& timer() const { return timer_; }

    // Target and shown value both fraction × 100; starts the timer when none runs.
    void setTargetValue(float fraction);
    // With no timer held: the shown value starts at 100 (YES) or 0 (NO) and
    // the timer starts.
    void startProgressAnimate(bool fromFull);
    // A repeating step timer that is not kept.
    void refreshSelf();
    void reloadData1() override;

private:
    std::atomic<bool> isRemember_ = false;
    TimerRef timer_;

    void stopTimer();
};

}  // namespace velora::app
