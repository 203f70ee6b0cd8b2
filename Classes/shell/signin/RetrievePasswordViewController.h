#pragma once

#include <memory>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Password recovery, the root of a form sheet from the sign-in screen: on
// the messaging product's recovery page in the browser, or, where the
// device can send text messages, by a new password sent as one
// (InputPasswordViewController, pushed on the sheet). Main thread.
class RetrievePasswordViewController : public UIViewController {
public:
    static constexpr const char* kNibName = "RetrievePasswordViewController";
    static constexpr const char* kTitle = "找回密码";
    static constexpr CGPoint kWebButtonCentre{160, 375};

    RetrievePasswordViewController() : UIViewController(std::string(kNibName)) {}

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void goToBack();
    void showWebRegister();
    void inputNewPassword();

    const std::shared_ptr<UIButton>& smsRetrieveBtn() const { return smsRetrieveBtn_; }
    const std::shared_ptr<UIButton>& webRetrieveBtn() const { return webRetrieveBtn_; }
    const std::shared_ptr<UIImageView>& retrieveBgView() const { return retrieveBgView_; }

private:
    std::shared_ptr<UIButton> smsRetrieveBtn_;
    std::shared_ptr<UIButton> webRetrieveBtn_;
    std::shared_ptr<UIImageView> retrieveBgView_;
};

}  // namespace velora::app
