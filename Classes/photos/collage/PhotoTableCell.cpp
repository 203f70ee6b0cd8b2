/*
 * Fills a table row with photo buttons and passes a tapped photo's picture to the chooser.
 * setAssets drops the old buttons and asks for a layout, and the layout pass then builds new ones
 * from rowAssets_. A button's tag is its asset's index, which is how toggleSelection finds the
 * photo again, so the two must stay in step.
 */
#include "Classes/photos/collage/PhotoTableCell.h"

#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/picker/UIImageFromLibrary.h"

namespace velora::app {
namespace {

// The library's square thumbnail, presented at the button's side.
UIImageRef thumbnailOf(const stores::Asset& asset) {
    // The scale is the pixel width over the side, so a 150 pixel thumbnail gets scale 2 and shows
    // 75 points wide. A missing, undecodable or zero-width thumbnail gives null, and its button is
    // still placed and tagged.
    const auto thumbnail = asset.thumbnail();
    const auto pixels = thumbnail ? thumbnail->decoded() : std::nullopt;
    if (!pixels || pixels->pixelWidth() == 0) return nullptr;
    return UIImage::imageWithCGImage(*pixels, pixels->pixelWidth() / PhotoTableCell::kSide, UIImageOrientation::Up);
}

}  // namespace

PhotoTableCell::PhotoTableCell(std::vector<stores::AssetRef> assets, std::string reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setAssets(std::move(assets));
}

void PhotoTableCell::setAssets(std::vector<stores::AssetRef> assets) {
    for (const auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    rowAssets_ = std::move(assets);
    // Buttons wait for the layout pass because the constructor comes through here too, when
    // shared_from_this cannot work yet.
    setNeedsLayout();
}

void PhotoTableCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    // Layout can run many times for one set of assets; without this check each pass would stack
    // another set of buttons.
    if (!buttons_.empty()) return;
    for (std::size_t i = 0; i < rowAssets_.size() && i < kPerRow; ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        // Left edges fall at 4, 83, 162 and 241, so a full row ends at 316 with 4 points between
        // thumbnails.
        button->setFrame({{kLeft + kStep * static_cast<CGFloat>(i), kTop}, {kSide, kSide}});
        button->setBackgroundColor(UIColor::clearColor());
        button->setImage(thumbnailOf(*rowAssets_[i]));
        button->setTag(static_cast<int>(i));
        // The cell owns the button and the button holds this handler, so a strong pointer here
        // would keep the cell alive for good.
        std::weak_ptr<PhotoTableCell> self = std::static_pointer_cast<PhotoTableCell>(shared_from_this());
        button->addTarget(self, [self](UIControl& sender) {
            if (auto cell = self.lock()) cell->toggleSelection(sender);
        });
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
}

void PhotoTableCell::toggleSelection(UIControl& button) {
    // A negative tag turns into a huge index here and fails the range check below.
    const auto index = static_cast<std::size_t>(button.tag());
    auto chooser = select_.lock();
    if (!chooser || index >= rowAssets_.size()) return;
    const auto picture = rowAssets_[index]->defaultRepresentation().fullScreenImage();
    if (picture) chooser->addPicToScrollView(UIImageFromLibrary::image(*picture));
}

}  // namespace velora::app
