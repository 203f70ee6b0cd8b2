#pragma once

#include <memory>

#include "Classes/shell/signin/SmsSheetViewController.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Registration, the root of a form sheet from the sign-in screen: by a text
// message "KTTL" to customer service, offered only where the device can
// send one, or on the messaging product's web page in the browser. Stores
// nothing. Main thread.
class UserRegisterViewController : public SmsSheetViewController, public UINavigationControllerDelegate {
public:
    static constexpr const char* kNibName = "UserRegisterViewController";
    static constexpr const char* kTitle = "注册";
    static constexpr const char* kRegistrationText = "KTTL";
    static constexpr int kNoticeTag = 101;
    static constexpr CGPoint kWebButtonCentre{160, 376};

    UserRegisterViewController() : SmsSheetViewController(kNibName, kNoticeTag) {}

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    void goToBack();
    void showWebRegister();
    void showSMSPicker();

    const std::shared_ptr<UIButton>& smsRegisterBtn() const { return smsRegisterBtn_; }
    const std::shared_ptr<UIButton>& webRegisterBtn() const { return webRegisterBtn_; }
    const std::shared_ptr<UIImageView>& registerBgView() const { return registerBgView_; }

private:
    std::shared_ptr<UIButton> smsRegisterBtn_;
    std::shared_ptr<UIButton> webRegisterBtn_;
    std::shared_ptr<UIImageView> registerBgView_;
};

}  // namespace velora::app
