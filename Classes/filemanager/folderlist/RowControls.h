#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The controls the folder and the file row share. Main thread only.
class RowControls {
public:
    RowControls() = delete;

    // A PNG of the resource folder.
    static UIImageRef png(const std::string& name);
    static std::shared_ptr<UIButton> imageButton(CGRect frame, const std::string& image);
    // The multi-select check box at the row's left end.
    static std::shared_ptr<UIButton> checkBox();
    // A toolbar button, hidden and collapsed until the toolbar opens.
    static std::shared_ptr<UIButton> toolButton(CGRect frame, const std::string& image);
    // The toolbar's background, hidden and collapsed at its closed place.
    static std::shared_ptr<UIView> toolBarBackground(CGRect closedFrame);
    // The alternating row background.
    static std::shared_ptr<UIImageView> rowBackground(bool odd);
    // A name field, disabled until a rename starts.
    static void setUpNameField(UITextField& field);
};

}  // namespace velora::app
