#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Url.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace velora::app {

class PbThumbsViewController;

// One thumbnail of the grid: a button whose front image view shows the
// picture of an address, decoded no larger than its tile needs
// (tileTarget) and never on the main thread. A picture the loader holds in
// memory shows at once; otherwise the placeholder shows until the cache's
// reader or the download brings it. A reused view whose earlier picture
// arrives late shows the picture of its current requestString instead, if
// the loader holds it in memory a moment later (the loader stores a picture
// just after it is delivered).
//
// In the grid it also carries the selection mark and, in the video layout,
// a play icon and a name and size strip below its frame (the button does
// not clip). A tap selects it in select mode (Common::isEditing) or opens
// it; a press of kLongPressSeconds in browse mode posts
// "LongPressNotification", turns select mode on and selects it first. Its
// tag is its index. Lives in a std::shared_ptr, as views do. Main thread.
class PbThumbView : public UIButton, public CiWebImageManagerDelegate {
public:
    static constexpr CGRect kFrontImageFrame{{9, 6}, {130, 130}};
    static constexpr CGRect kMarkFrame{{0, 0}, {150, 150}};
    static constexpr CGRect kPlayIconFrame{{47.5, 47.5}, {55, 55}};
    static constexpr CGRect kStripFrame{{0, 160}, {150, 40}};
    static constexpr CGRect kNameFrame{{0, 0}, {150, 20}};
    static constexpr CGRect kSizeFrame{{0, 20}, {150, 20}};
    static constexpr Duration kDelayedImageTime = std::chrono::milliseconds(100);
    static constexpr double kLongPressSeconds = 1.0;
    static constexpr const char* kLongPressNotification = "LongPressNotification";
    static constexpr const char* kMarkImage = "picSelect";
    static constexpr const char* kPlayImage = "videoplay.png";
    static constexpr const char* kStripImage = "video_info";
    static constexpr const char* kBackgroundImage = "videobg.png";

    // Fills the front image view at the screen's scale.
    static ReductionTarget tileTarget();

    // Over the shared loader unless one is given.
    explicit PbThumbView(CGRect frame = {}, CiWebImageManager* manager = nullptr);

    void setImageWithURL(const std::optional<Url>& url);
    // Withdraws the view's earlier request first.
    void setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder);
    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) override;
    // Shows what the loader holds in memory for requestString, when it
    // holds it.
    void setImageDelayTime();
    void setThumbImage(const UIImageRef& image) { frontImageView_->setImage(image); }
    const UIImageRef& thumbImage() const { return frontImageView_->image(); }

    // The address last asked for.
    const std::string& requestString() const { return requestString_; }
    void setRequestString(std::string address) { requestString_ = std::move(address); }

    // A white border one point wide, or none.
    void setHasBorder(bool hasBorder);
    // Shows the mark when it is hidden, hides it when it shows.
    void setSelec();
    bool isMarked() const { return !myImageView_->isHidden(); }
    // The play icon and the strip of the video layout, and away again.
    void addPlayPic();
    void removePic();
    bool hasPlayPic() const { return moviePic_->superview() != nullptr; }

    void didTouch();
    void longPressAction(UIGestureRecognizer& recognizer);

    const std::shared_ptr<UIImageView>& myImageView() const { return myImageView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UILabel>& sizeLabel() const { return sizeLabel_; }
    std::shared_ptr<PbThumbsViewController> controller() const { return controller_.lock(); }
    void setController(std::weak_ptr<PbThumbsViewController> controller) { controller_ = std::move(controller); }

private:
    std::shared_ptr<UIImageView> frontImageView_;
    std::shared_ptr<UIImageView> myImageView_;
    std::shared_ptr<UIImageView> moviePic_;
    std::shared_ptr<UIImageView> labelView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UILabel> sizeLabel_;
    CiWebImageManager* manager_;
    std::string requestString_;
    std::weak_ptr<PbThumbsViewController> controller_;

    CiWebImageManager& manager() const;
    void buildVideoExtras();
    void listenToTouches();
};

}  // namespace velora::app
