#pragma once

#include "Classes/uikit/TitledProgressPanel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The mini player's bar: drawn as the used-space bar, with a follow timer
// that runs while the shown value is away from the target: it raises the
// shown value 0.5 per 0.02 s towards a larger target, drops it to a smaller
// target at the next step, and stops there; a new target starts it again,
// so a bar at rest wakes no one. The timer stops when the bar goes; a step
// that leaves the shown value as it is does not redraw. Every setter but
// the track title redraws. Main thread only.
class NewProgressBar : public TitledProgressPanel {
public:
    static constexpr float kStep = 0.5f;

    // Make it with create: the follow timer needs the bar's shared pointer.
    static std::shared_ptr<NewProgressBar> create(CGRect frame);
    explicit NewProgressBar(CGRect frame);
    ~NewProgressBar() override;

    // Follows the target from now on, unless following already.
    void refreshSelf();
    bool isFollowing() const { return timer_ != nullptr; }
    void reloadData1() override;

protected:
    void targetChanged() override;

private:
    TimerRef timer_;
};

}  // namespace velora::app
