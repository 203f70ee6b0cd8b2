#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The thumbnail place of the transfer list cells: a cloud thumbnail view, a
// local picture view (one of them shown at a time) and the movie marker
// over them, each at (10, 7, 30, 30). The cell adds the views in its order.
class TransferThumbnail {
public:
    static constexpr const char* kPlaceholderImage = "photoDefault";

    // The cloud thumbnail is the photo browser's view, which lives above the
    // session: the application installs how to make one and have it load an
    // address over a placeholder. Until then the cloud view is an image view
    // that shows the placeholder. Cells made before an install keep their view.
    struct CloudViewHooks {
        std::function<std::shared_ptr<UIView>(CGRect frame)> make;
        std::function<void(UIView& view, const std::optional<Url>& url, const UIImageRef& placeholder)> load;
    };
    static void installCloudViewHooks(CloudViewHooks hooks);

    TransferThumbnail();

    // The local picture; the cloud view hides.
    void showLocal(const UIImageRef& image);
    // The address's picture, "photoDefault" until it arrives; the local view hides.
    void showCloud(const std::string& address);

    const std::shared_ptr<UIView>& cloudView() const { return cloudView_; }
    const std::shared_ptr<UIImageView>& localView() const { return localView_; }
    const std::shared_ptr<UIImageView>& movieMarker() const { return movieMarker_; }

private:
    std::shared_ptr<UIView> cloudView_;
    std::shared_ptr<UIImageView> localView_;
    std::shared_ptr<UIImageView> movieMarker_;
};

}  // namespace velora::app
