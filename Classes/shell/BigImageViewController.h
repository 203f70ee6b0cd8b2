#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/photos/collage/MyScrollView.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// The full-screen viewer of one image file, zoomable, that the master list
// presents for a finished photo transfer inside a navigation controller.
// Each appearance shows the file afresh in a new zoomable view in place of
// the earlier one; a file that cannot be read leaves the viewer black.
// Main thread.
class BigImageViewController : public UIViewController {
public:
    static constexpr const char* kBackTitle = "返回";
    static constexpr CGRect kViewFrame{{0, 0}, {1024, 704}};

    BigImageViewController() = default;

    // The path of the image file, kept until the viewer goes.
    void getImageName(std::string path) { image_ = std::move(path); }
    const std::optional<std::string>& image() const { return image_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Closes the viewer, animated.
    void cancelBack();
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    const std::shared_ptr<MyScrollView>& scrollView() const { return scrollView_; }

private:
    std::optional<std::string> image_;
    std::shared_ptr<MyScrollView> scrollView_;
};

}  // namespace velora::app
