#pragma once

#include <memory>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// An account row (picture, number, remaining space as text and bar) that
// no screen shows today; its parts are filled by whoever creates it.
// Main thread.
class UserInfoCell : public UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;

    std::shared_ptr<UIImageView> userHeadView;
    std::shared_ptr<UILabel> userPhone;
    std::shared_ptr<UILabel> surplusFlow;
    std::shared_ptr<UIProgressView> surplusProgress;
};

}  // namespace velora::app
