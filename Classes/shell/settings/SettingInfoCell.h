#pragma once

#include <memory>

#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A settings row with a title and a switch, laid out by the interface file
// "SettingInfoCell" (its first object). Main thread.
class SettingInfoCell : public UITableViewCell {
public:
    static constexpr const char* kNibName = "SettingInfoCell";

    // A reused cell of the table under the identifier, else a new one from
    // the interface file.
    static std::shared_ptr<SettingInfoCell> dequeueOrLoad(UITableView& table, const std::string& reuseIdentifier);

    void declareNibConnections(NibConnections& connections) override;

    std::shared_ptr<UILabel> userInfoLabel;
    std::shared_ptr<UISwitch> userSwitch;
};

}  // namespace velora::app
