/*
 * Restarts an overlay's activity indicator from the beginning; an indicator of another type, or
 * none, is left alone.
 */
#include "tools/screens/StandingSpinner.h"

#include "platform/ui/controls/UIActivityIndicatorView.h"

namespace velora::screens {

void StandingSpinner::restartIn(const app::ProgressHUD& overlay) {
    if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(overlay.indicator())) {
        spinner->stopAnimating();
        spinner->startAnimating();
    }
}

}  // namespace velora::screens
