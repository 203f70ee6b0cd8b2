#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "Classes/photos/PbPhotoView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The thumbnail place of the transfer list cells: a cloud thumbnail view, a
// local picture view (one of them shown at a time) and the movie marker
// over them, each at (10, 7, 30, 30). The cell adds the views in its order.
class TransferThumbnail {
public:
    static constexpr const char* kPlaceholderImage = "photoDefault";

    TransferThumbnail();

    // The local picture; the cloud view hides.
    void showLocal(const UIImageRef& image);
    // The address's picture, "photoDefault" until it arrives; the local view hides.
    void showCloud(const std::string& address);

    const std::shared_ptr<PbPhotoView>& cloudView() const { return cloudView_; }
    const std::shared_ptr<UIImageView>& localView() const { return localView_; }
    const std::shared_ptr<UIImageView>& movieMarker() const { return movieMarker_; }

private:
    std::shared_ptr<PbPhotoView> cloudView_;
    std::shared_ptr<UIImageView> localView_;
    std::shared_ptr<UIImageView> movieMarker_;
};

}  // namespace velora::app
