#pragma once

#include <memory>

#include "Classes/Namespace.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"

namespace velora::app {

// A collage tile: one picture in a zoomable, movable scroll view (its own
// scroll delegate). A large picture fills the tile, cut on one side and
// movable a little even when it fits exactly; a small one shows at its own
// size in the middle. Pinching zooms between 1 and 2.5; on letting go a
// scale above 2 settles back to 2 and one below 1 to 1 (the settle's own
// end, at 2, starts nothing). `select` records that a touch began on the
// tile, for the editor's swap gesture. Make it with initWithFrame. Main thread.
class MyScrollView : public UIScrollView, public UIScrollViewDelegate {
public:
    static constexpr CGFloat kMinimumZoomScale = 1;
    static constexpr CGFloat kMaximumZoomScale = 2.5;
    static constexpr CGFloat kSettledMaximumZoomScale = 2;
    static constexpr CGRect kImageViewFrame{{0, 0}, {1024, 704}};
    // A picture that fills the tile can still be moved by this much.
    static constexpr CGFloat kSlack = 2;

    static std::shared_ptr<MyScrollView> initWithFrame(CGRect frame);
    explicit MyScrollView(CGRect frame);

    // Keeps the picture and fits it to the tile's current frame.
    void getImage(const UIImageRef& picture);
    // Moves the tile and fits its picture again, at scale 1.
    void resetNewFrame(CGRect frame);

    const UIImageRef& image() const { return image_; }
    void setImage(UIImageRef picture) { image_ = std::move(picture); }
    bool select() const { return select_; }
    void setSelect(bool select) { select_ = select; }
    void sendSelf(std::weak_ptr<void> controller) { imageController_ = std::move(controller); }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return imageView_; }
    void scrollViewDidEndZooming(UIScrollView& scrollView, UIView* view, CGFloat scale) override;
    void touchesBegan(const UITouches& touches, const UIEvent& event) override;

private:
    UIImageRef image_;
    std::shared_ptr<UIImageView> imageView_;
    std::weak_ptr<void> imageController_;
    bool select_ = false;
};

}  // namespace velora::app
