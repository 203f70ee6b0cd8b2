/*
 * Declares a static information screen: the nib supplies the content, and the code adds only the
 * title, the label colour and a landscape-only rule. The outlets are filled through
 * declareNibConnections and then used by viewDidLoad.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// The "关于" screen that the settings push: the nib kNibName's two labels,
// in the application's blue, and its picture. Main thread.
class AboutViewController : public UIViewController {
public:
    static constexpr const char* kNibName = "AboutViewController";
    static constexpr const char* kTitle = "关于";
    // Hexadecimal digits without a leading mark, in the form viewDidLoad passes to
    // UIColorExtend::getColor.
    static constexpr const char* kLabelColour = "0D73B5";

    explicit AboutViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

    void viewDidLoad() override;
    void viewDidUnload() override { aboutview_.reset(); }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void declareNibConnections(NibConnections& connections) override;

    // The three accessors give null until the nib's outlets are connected.
    const std::shared_ptr<UILabel>& label1() const { return label1_; }
    const std::shared_ptr<UILabel>& label4() const { return label4_; }
    const std::shared_ptr<UIImageView>& aboutview() const { return aboutview_; }

private:
    // Shared pointers, so a connected view lives at least as long as this screen holds it.
    std::shared_ptr<UILabel> label1_;
    std::shared_ptr<UILabel> label4_;
    std::shared_ptr<UIImageView> aboutview_;
};

}  // namespace velora::app
