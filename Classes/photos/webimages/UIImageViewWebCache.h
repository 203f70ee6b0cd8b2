#pragma once

#include <optional>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "platform/foundation/Url.h"
#include "platform/ui/UIImageView.h"

namespace velora::app {

// An image view that shows the picture of an address once the shared loader
// (or the one given) has it, and a placeholder meanwhile. Lives in a
// std::shared_ptr, as views do.
class UIImageViewWebCache : public UIImageView, public CiWebImageManagerDelegate {
public:
    explicit UIImageViewWebCache(CGRect frame = {}, CiWebImageManager* manager = nullptr);

    void setImageWithURL(const std::optional<Url>& url);
    // Withdraws the earlier request first.
    void setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder);
    void cancelCurrentImageLoad();

    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) override;

private:
    CiWebImageManager* manager_;

    CiWebImageManager& manager() const;
};

}  // namespace velora::app
