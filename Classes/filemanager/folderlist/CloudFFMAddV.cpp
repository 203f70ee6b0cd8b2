/*
 * Builds a view that holds one panel of five image buttons and passes taps on to a delegate.
 * build() puts a tap recognizer on the view itself and a target on each button, and both kinds of
 * action come from one helper, forward. The actions hold the view weakly and the view holds its
 * delegate weakly, so a tap after either is gone does nothing.
 */
#include "Classes/filemanager/folderlist/CloudFFMAddV.h"

#include <string>

#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The 179 points under the panel's top margin hold three rows of buttons.
constexpr CGFloat kTopMargin = 20;
// 179 / 3 is about 59.67: the rows start at 20, 79.67 and 139.33, and the last ends at 199, the
// panel's height in kPanelFrame.
constexpr CGFloat kRowHeight = 179.0 / 3;

}  // namespace

std::shared_ptr<CloudFFMAddV> CloudFFMAddV::create(CGRect frame) {
    std::shared_ptr<CloudFFMAddV> view(new CloudFFMAddV(frame));
    // build() calls shared_from_this(), so a shared_ptr must already own the view; the constructor
    // would be too early.
    view->build();
    return view;
}

CloudFFMAddV::CloudFFMAddV(CGRect frame) : UIView(frame) {}

void CloudFFMAddV::build() {
    const std::weak_ptr<CloudFFMAddV> weak = std::static_pointer_cast<CloudFFMAddV>(shared_from_this());
    using Message = void (CloudFFMAddVDelegate::*)(CloudFFMAddV&);
    // The delegate is looked up at each tap, so setDelegate() may come after build() or change
    // later.
    auto forward = [weak](Message message) {
        return [weak, message] {
            auto view = weak.lock();
            if (!view) return;
            if (auto delegate = view->delegate_.lock()) ((*delegate).*message)(*view);
        };
    };

    auto backdropTap = std::make_shared<UITapGestureRecognizer>();
    backdropTap->setNumberOfTapsRequired(1);
    backdropTap->setNumberOfTouchesRequired(1);
    // The panel takes its own taps: one that misses its buttons does nothing.
    backdropTap->addTarget(weak, [weak, send = forward(&CloudFFMAddVDelegate::CloudFFMAddVDelegateClickClickOutSideToRemove)](
                                     UIGestureRecognizer& recognizer) {
        auto view = weak.lock();
        // The panel is a direct subview, so its frame and the tap's point are in the same
        // coordinates.
        if (view && !CGRectContainsPoint(view->panel_->frame(), recognizer.locationInView(view.get()))) send();
    });
    addGestureRecognizer(backdropTap);

    panel_ = std::make_shared<UIImageView>(kPanelFrame);
    panel_->setImage(UIImageYBPrivateFunction::imageByName("CloudFileFoldManagerV_UploadBg", "png"));
    // Image views ignore touches by default; without this the buttons inside would get none.
    panel_->setUserInteractionEnabled(true);
    addSubview(panel_);

    auto button = [&](CGRect frame, const std::string& image, Message message) {
        auto made = UIButton::buttonWithType(UIButtonType::Custom);
        made->setFrame(frame);
        made->setImage(UIImageYBPrivateFunction::imageByName(image, "png"));
        made->addTarget(weak, [send = forward(message)](UIControl&) { send(); });
        panel_->addSubview(made);
        return made;
    };
    // Two columns of 94 points fill the panel's 188.
    pictureButton_ = button({{0, kTopMargin}, {94, kRowHeight}}, "CloudFileFoldManagerV_UploadPic",
                            &CloudFFMAddVDelegate::CloudFFMAddVDelegateClickAddPic);
    movieButton_ = button({{94, kTopMargin}, {94, kRowHeight}}, "CloudFileFoldManagerV_UploadMovie",
                          &CloudFFMAddVDelegate::CloudFFMAddVDelegateClickAddMovie);
    musicButton_ = button({{0, kTopMargin + kRowHeight}, {94, kRowHeight}}, "CloudFileFoldManagerV_UploadMusic",
                          &CloudFFMAddVDelegate::CloudFFMAddVDelegateClickAddMusic);
    documentButton_ = button({{94, kTopMargin + kRowHeight}, {94, kRowHeight}}, "CloudFileFoldManagerV_UploadDoc",
                             &CloudFFMAddVDelegate::CloudFFMAddVDelegateClickAddDoc);
    // Alone in the third row and wider than the others: 124 points, which leaves 64 free on its
    // right.
    newFolderButton_ = button({{0, kTopMargin + 2 * kRowHeight}, {124, kRowHeight}}, "CloudFileFoldManagerV_CreateNewFold",
                              &CloudFFMAddVDelegate::CloudFFMAddVDelegateClickCreateFold);
}

}  // namespace velora::app
