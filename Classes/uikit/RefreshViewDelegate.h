#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// Asked to refresh when a pull past the threshold is let go.
class RefreshViewDelegate {
public:
    virtual ~RefreshViewDelegate() = default;
    virtual void refreshViewDidCallBack() = 0;
};

}  // namespace velora::app
