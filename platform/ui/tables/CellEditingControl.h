#pragma once

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The control at the left of a row while its table edits: a red disc with
// a white bar (delete), a green disc with a white cross (insert), or the
// multi-selection mark, an empty ring that turns into a red disc with a
// white tick while selected. Main thread only.
class CellEditingControl : public UIButton {
public:
    enum class Kind { Delete, Insert, MultiSelect };

    explicit CellEditingControl(Kind kind);

    Kind kind() const { return kind_; }
    void drawRect(CGRect rect) override;

private:
    Kind kind_;
};

}  // namespace velora::platform::ui
