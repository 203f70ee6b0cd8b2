#pragma once

#include <memory>

#include "Classes/Namespace.h"
#include "platform/stores/Asset.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"

namespace velora::app {

class ApAssetTablePicker;

// One thumbnail of the asset grid: the library asset and its mark, shown as
// the translucent "Overlay" with a tick over the picture. The picture and
// its overlay are built only when a row first shows the view, and the
// picture is taken from the library's thumbnail cache each time a row
// shows it (showThumbnail), so a large album opens without decoding or
// building anything per photo. The view carries one tap recognizer of its
// own that flips the mark. Make it with initWithAsset. Main thread only.
class ApAsset : public UIView {
public:
    static constexpr CGFloat kSide = 75;
    static constexpr const char* kOverlayImage = "Overlay.png";

    static std::shared_ptr<ApAsset> initWithAsset(AssetRef asset);

    void showThumbnail();
    void dropThumbnail();
    void toggleSelection();
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selectedSet(selected); }
    void selectedSet(bool selected);

    const AssetRef& asset() const { return asset_; }
    void setAsset(AssetRef asset) { asset_ = std::move(asset); }
    std::shared_ptr<ApAssetTablePicker> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<ApAssetTablePicker> parent) { parent_ = std::move(parent); }
    // Null until a row has shown the view.
    const std::shared_ptr<UIImageView>& thumbnailView() const { return thumbnailView_; }
    const std::shared_ptr<UIImageView>& overlayView() const { return overlayView_; }

    explicit ApAsset(AssetRef asset);

private:
    AssetRef asset_;
    std::shared_ptr<UIImageView> thumbnailView_;
    std::shared_ptr<UIImageView> overlayView_;
    std::weak_ptr<ApAssetTablePicker> parent_;
    bool selected_ = false;

    void build();
};

}  // namespace velora::app
