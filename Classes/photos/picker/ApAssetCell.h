#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/picker/ApAsset.h"
#include "platform/ui/tables/UITableViewCell.h"

namespace velora::app {

// One row of the asset grid: up to four thumbnails at x = 4 + 79 i, y 2,
// placed directly on the cell. A row that takes other assets lets the ones
// it showed drop their pictures, so only the rows on screen hold any.
// Main thread only.
class ApAssetCell : public UITableViewCell {
public:
    static constexpr CGFloat kFirstX = 4;
    static constexpr CGFloat kStep = 79;
    static constexpr CGFloat kTop = 2;

    ApAssetCell(std::vector<std::shared_ptr<ApAsset>> assets, std::string reuseIdentifier);

    void setAssets(std::vector<std::shared_ptr<ApAsset>> assets);
    const std::vector<std::shared_ptr<ApAsset>>& rowAssets() const { return rowAssets_; }

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<ApAsset>> rowAssets_;
};

}  // namespace velora::app
