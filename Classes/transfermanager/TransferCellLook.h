#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the two transfer list cells share: their grey, and labels and
// pictures made the way both build them.
class TransferCellLook {
public:
    TransferCellLook() = delete;

    // RGB 180/178/179.
    static UIColor grey();
    // Clear background, centres aligned, bold system font of the size.
    static std::shared_ptr<UILabel> label(CGRect frame, CGFloat boldSize, UITextAlignment alignment);
    static std::shared_ptr<UIImageView> picture(CGRect frame, const std::string& imageName);
};

}  // namespace velora::app
