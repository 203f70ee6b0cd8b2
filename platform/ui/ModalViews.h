#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIView;

// The views shown over the dimmed screen, above the windows under the
// alerts' level: the alerts and action sheets of the layer above, which
// list theirs here as they load, so that the screen is drawn and its
// changes tracked without knowing their classes. Main thread only.
class ModalViews {
public:
    // The shown views of one class, back to front.
    using Lister = std::function<std::vector<std::shared_ptr<UIView>>()>;

    // The views of a higher `stacking` show over those of a lower one.
    static void addLister(int stacking, Lister lister);
    // Back to front.
    static std::vector<std::shared_ptr<UIView>> shown();
    static bool isShown(const UIView& view);
};

}  // namespace velora::platform::ui
