#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The glyph a cell shows for its disclosure indicator or checkmark
// accessory: grey or blue, white while its row is highlighted. A picture
// set on it shows instead. Main thread only.
class CellAccessoryMark : public UIImageView {
public:
    enum class Kind { DisclosureIndicator, Checkmark };

    CellAccessoryMark(CGRect frame, Kind kind);

    Kind kind() const { return kind_; }
    void drawRect(CGRect rect) override;

private:
    Kind kind_;
};

}  // namespace velora::platform::ui
