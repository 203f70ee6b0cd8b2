#pragma once

#include "Classes/uikit/ProgressHUD.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// An overlay's spinner started on the running clock shows whatever spoke the
// machine's pace gave it; started again while the scene's clock stands, it
// shows the same spoke on every run.
class StandingSpinner {
public:
    static void restartIn(const app::ProgressHUD& overlay);
};

}  // namespace velora::screens
