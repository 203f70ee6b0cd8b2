#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A folder row of the move picker, 50 points high: icon and name. Main
// thread only.
class cloudManagerRemFoldCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "foldCell";

    explicit cloudManagerRemFoldCell(const std::string& reuseIdentifier = kReuseIdentifier);

    // The row background: "CloudFileFoldManagerV_SmallDialogCellBg2" for odd rows.
    void showCellBackgroundColor(bool odd);

    const std::shared_ptr<UIImageView>& foldImageView() const { return foldImageView_; }
    const std::shared_ptr<UILabel>& lblFoldName() const { return lblFoldName_; }

private:
    std::shared_ptr<UIImageView> foldImageView_;
    std::shared_ptr<UILabel> lblFoldName_;
};

}  // namespace velora::app
