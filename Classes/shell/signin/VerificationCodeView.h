#pragma once

#include <memory>
#include <optional>

#include "Classes/Namespace.h"
#include "Classes/shell/signin/VerificationCodeViewDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIView.h"

namespace velora::app {

// The picture-code panel of the password sign-in: the screen dimmed, a
// panel with the picture, a field for its code, confirm and cancel. The
// spinner turns over the picture until one arrives. The delegate is not
// owned. Make it with create(). Main thread.
class VerificationCodeView : public UIView {
public:
    static constexpr const char* kEmptyCodeTitle = "警告";
    static constexpr const char* kEmptyCodeMessage = "验证码信息不能为空！";
    static constexpr const char* kOkTitle = "确定";
    static constexpr CGRect kPanelFrame{{359, 140}, {306, 214}};
    static constexpr CGRect kPictureFrame{{467, 240}, {110, 35}};

    static std::shared_ptr<VerificationCodeView> create(CGRect frame);

    // Shows the picture of the data (nothing for data that is no picture),
    // stops the spinner and gives the keyboard to the code field.
    void setloginVerificationImage(const std::optional<Bytes>& data);
    // The confirm button: an empty code is refused with an alert.
    void VerifiCode();
    // The cancel button.
    void closeBtn();

    void setM_delegate(std::weak_ptr<VerificationCodeViewDelegate> delegate) { m_delegate_ = std::move(delegate); }
    const std::shared_ptr<UIActivityIndicatorView>& indicator() const { return indicator_; }
    const std::shared_ptr<UIImageView>& loginVerificationImage() const { return loginVerificationImage_; }
    const std::shared_ptr<UITextField>& verifiCodeTextField() const { return verifiCodeTextField_; }

    explicit VerificationCodeView(CGRect frame);

private:
    std::weak_ptr<VerificationCodeViewDelegate> m_delegate_;
    std::shared_ptr<UIImageView> loginVerificationImage_;
    std::shared_ptr<UIActivityIndicatorView> indicator_;
    std::shared_ptr<UITextField> verifiCodeTextField_;

    void build();
    std::shared_ptr<UIView> dimming() const;
    void addButton(const std::shared_ptr<UIView>& container, CGRect frame, const char* background,
                   void (VerificationCodeView::*action)());
};

}  // namespace velora::app
