#pragma once

#include "Classes/uikit/TitledProgressPanel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The mini player's bar: drawn as the used-space bar, with a follow timer
// from creation that raises the shown value 0.5 per 0.02 s towards the
// target and drops it to a smaller target at the next step. The timer never
// stops while the bar lives and stops when the bar goes; a step that leaves
// the shown value as it is does not redraw. Every setter but the track title
// redraws. Main thread only.
class NewProgressBar : public TitledProgressPanel {
public:
    static constexpr float kStep = 0.5f;

    // Make it with create: the follow timer needs the bar's shared pointer.
    static std::shared_ptr<NewProgressBar> create(CGRect frame);
    explicit NewProgressBar(CGRect frame);

    // Starts a follow timer.
    void refreshSelf();
    void reloadData1() override;
};

}  // namespace velora::app
