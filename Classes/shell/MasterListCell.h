#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the master list: a clear button over the whole row (its owner
// gives it its action), the row's picture and its white title. The table
// moves a cell from row to row as rows leave the list and come back (a
// bounce), so showRow binds all that says which row it is: the button's
// tag, the picture, the title and the selected look. Main thread only.
class MasterListCell : public UITableViewCell {
public:
    static constexpr CGFloat kWidth = 207;
    static constexpr CGFloat kHeight = 48;
    static constexpr const char* kLineImage = "roottableline";
    static constexpr const char* kHighlightedImage = "cellSelected";
    static constexpr const char* kSelectedImage = "selectCellBg";

    explicit MasterListCell(const std::string& reuseIdentifier);

    void showRow(int tag, const std::string& imageName, const std::string& title, bool selected);

    const std::shared_ptr<UIButton>& button() const { return button_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return title_; }

private:
    std::shared_ptr<UIButton> button_;
    std::shared_ptr<UIImageView> image_;
    std::shared_ptr<UILabel> title_;
};

}  // namespace velora::app
