#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/photos/CiWebImageManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Url.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"

namespace velora::app {

// One thumbnail of the grid: a button whose front image view shows the
// picture of an address. A picture the loader already holds shows at once;
// otherwise the placeholder shows until the download ends. A reused view
// whose earlier picture arrives late shows the picture of its current
// requestString instead, read from the loader's cache a moment later (the
// loader stores a picture just after it is delivered). Lives in a
// std::shared_ptr, as views do. Main thread.
class PbThumbView : public UIButton, public CiWebImageManagerDelegate {
public:
    static constexpr CGRect kFrontImageFrame{{9, 6}, {130, 130}};
    static constexpr Duration kDelayedImageTime = std::chrono::milliseconds(100);

    // Over the shared loader unless one is given.
    explicit PbThumbView(CGRect frame = {}, CiWebImageManager* manager = nullptr);

    void setImageWithURL(const std::optional<Url>& url);
    // Withdraws the view's earlier request first.
    void setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder);
    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) override;
    // Shows what the loader holds for requestString, when it holds it.
    void setImageDelayTime();
    void setThumbImage(const UIImageRef& image) { frontImageView_->setImage(image); }
    const UIImageRef& thumbImage() const { return frontImageView_->image(); }

    // The address last asked for.
    const std::string& requestString() const { return requestString_; }
    void setRequestString(std::string address) { requestString_ = std::move(address); }

private:
    std::shared_ptr<UIImageView> frontImageView_;
    CiWebImageManager* manager_;
    std::string requestString_;

    CiWebImageManager& manager() const;
};

}  // namespace velora::app
