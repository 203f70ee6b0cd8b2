#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/stores/Asset.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/tables/UITableViewCell.h"

namespace velora::app {

class SelectPhotoViewController;

// A row of the collage chooser's grid: up to four square thumbnails, each a
// button whose tap hands the photo's full-screen picture to the chooser.
// The thumbnails come from the library's thumbnail cache when the row lays
// out, and the buttons are made once per setAssets (which takes away only
// the buttons the cell placed). Main thread.
class PhotoTableCell : public UITableViewCell {
public:
    static constexpr int kPerRow = 4;
    static constexpr CGFloat kLeft = 4;
    static constexpr CGFloat kStep = 79;
    static constexpr CGFloat kTop = 2;
    static constexpr CGFloat kSide = 75;

    PhotoTableCell(std::vector<stores::AssetRef> assets, std::string reuseIdentifier);

    const std::vector<stores::AssetRef>& rowAssets() const { return rowAssets_; }
    void setAssets(std::vector<stores::AssetRef> assets);
    void getViewController(std::weak_ptr<SelectPhotoViewController> chooser) { select_ = std::move(chooser); }
    void toggleSelection(UIControl& button);
    const std::vector<std::shared_ptr<UIButton>>& thumbnailButtons() const { return buttons_; }

    void layoutSubviews() override;

private:
    std::vector<stores::AssetRef> rowAssets_;
    std::weak_ptr<SelectPhotoViewController> select_;
    std::vector<std::shared_ptr<UIButton>> buttons_;
};

}  // namespace velora::app
