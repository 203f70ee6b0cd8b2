#pragma once

#include "platform/ui/controllers/UIViewController.h"
#include "transport/ui/Namespace.h"

namespace velora::transport::ui {

// A plain controller that turns to every interface orientation: the
// invisible presenter of the credentials form, and the form itself.
class TxAutorotatingViewController : public UIViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
};

}  // namespace velora::transport::ui
