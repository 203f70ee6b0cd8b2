#pragma once

#include <memory>

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What a detail screen of the split view may do with the master list's
// popover button while the master column is hidden; both optional. Called on
// the main thread by the split view's delegate.
class SubstitutableDetailViewController {
public:
    virtual ~SubstitutableDetailViewController() = default;
    virtual void showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& /*item*/) {}
    virtual void invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& /*item*/) {}
};

}  // namespace velora::app
