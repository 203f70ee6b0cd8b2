#pragma once

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "platform/media/Namespace.h"

namespace velora::platform::media {

// The movie player's view: the frame due now, fitted into the view with
// its proportions kept, on black. Main thread only.
class MoviePlayerView : public UIView {
public:
    explicit MoviePlayerView(CGRect frame);

    void showPicture(std::shared_ptr<const graphics::Bitmap> picture);
    const std::shared_ptr<UIImageView>& pictureView() const { return pictureView_; }

private:
    std::shared_ptr<UIImageView> pictureView_;
};

}  // namespace velora::platform::media
