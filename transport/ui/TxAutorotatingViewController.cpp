/*
 * Agrees to any orientation without examining the one asked about; subclasses inherit this answer.
 */
#include "transport/ui/TxAutorotatingViewController.h"

namespace velora::transport::ui {

bool TxAutorotatingViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/) {
    return true;
}

}  // namespace velora::transport::ui
