#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIView.h"
#include "Classes/uikit/CustomSegmentedControlDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One screen of the widget kit in known states, for looking at it: the
// overlay in its four indicator kinds, the drawn panels, the segmented row,
// the tinted and capsule bars, the two-image switch, both pull-to-refresh
// headers and a GIF when one is given. Main thread only.
class WidgetSheet : public UIView, public CustomSegmentedControlDelegate {
public:
    static constexpr CGRect kFrame{{0, 0}, {1024, 768}};

    // `gifPath` may name no file; the sheet then has no GIF.
    static std::shared_ptr<WidgetSheet> create(const std::string& gifPath = {});
    WidgetSheet();

    std::shared_ptr<UIButton> buttonFor(CustomSegmentedControl& control, unsigned index) override;

private:
    void addOverlays();
    void addPanels();
    void addBarsAndControls();
    void addHeaders();
    void addGif(const std::string& gifPath);
    void addCaption(const std::string& text, CGPoint point);
};

}  // namespace velora::app
