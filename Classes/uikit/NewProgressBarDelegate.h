#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// Told when a press on a contacts tile has ended, with the tile's tag.
class NewProgressBarDelegate {
public:
    virtual ~NewProgressBarDelegate() = default;
    virtual void buttonPressAction(int tag) = 0;
};

}  // namespace velora::app
