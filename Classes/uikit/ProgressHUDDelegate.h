#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class ProgressHUD;

// Told when a progress overlay has gone; the operation is optional.
class ProgressHUDDelegate {
public:
    virtual ~ProgressHUDDelegate() = default;
    virtual void hudWasHidden(ProgressHUD& /*hud*/) {}
};

}  // namespace velora::app
