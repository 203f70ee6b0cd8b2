#pragma once

#include <memory>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlViewDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The large preview of the attached picture: the picture fitted into
// 180 x 180 and centred there inside a frame, with a delete button at its
// top left corner (and a larger transparent touch area around it) that
// tells the delegate (not owned). Main thread.
class AttachedPictureCtrlView : public UIView {
public:
    static constexpr int kDeleteButtonTag = 701;
    static constexpr int kPictureTag = 702;
    static constexpr int kTouchAreaTag = 704;
    static constexpr CGFloat kSide = 180;

    explicit AttachedPictureCtrlView(CGRect frame = {});

    void attachImage(const UIImageRef& image);
    void BtnClicked();

    // The frame the picture is shown in, within the preview.
    const std::shared_ptr<UIImageView>& baseView() const { return baseView_; }
    std::shared_ptr<AttachedPictureCtrlViewDelegate> myAttachedPictureCtrlViewDelegate() const {
        return delegate_.lock();
    }
    void setMyAttachedPictureCtrlViewDelegate(std::weak_ptr<AttachedPictureCtrlViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // A picture of that size as the preview shows it.
    static CGSize fittedSize(CGSize size);

private:
    std::shared_ptr<UIImageView> baseView_;
    std::weak_ptr<AttachedPictureCtrlViewDelegate> delegate_;

    void replaceButton(int tag, CGRect frame, const UIImageRef& image);
};

}  // namespace velora::app
