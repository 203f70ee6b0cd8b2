#pragma once

#include <memory>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureViewDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The tool strip's thumbnail of the attached picture: the picture small in
// the top left under a frame button over the whole view; a tap on either
// tells the delegate (not owned). Main thread.
class AttachedPictureView : public UIView {
public:
    static constexpr int kFrameButtonTag = 600;
    static constexpr int kPictureTag = 601;
    static constexpr CGRect kPictureFrame{{16, 5}, {24, 24}};

    using UIView::UIView;

    void setAttachedImage(const UIImageRef& image);
    void BtnClicked();
    void imageTaped();

    std::shared_ptr<AttachedPictureViewDelegate> myAttachedPictureViewDelegate() const { return delegate_.lock(); }
    void setMyAttachedPictureViewDelegate(std::weak_ptr<AttachedPictureViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<AttachedPictureViewDelegate> delegate_;
};

}  // namespace velora::app
