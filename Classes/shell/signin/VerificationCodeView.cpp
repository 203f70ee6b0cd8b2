/*
 * Draws the picture-code panel over a darkened screen and passes the typed code or a cancel to its
 * delegate. create makes the view and then builds its contents, with the spinner running until
 * setloginVerificationImage is called. The panel doesn't remove itself: the delegate decides when
 * it goes.
 */
#include "Classes/shell/signin/VerificationCodeView.h"

#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

namespace {

constexpr CGFloat kDimmingAlpha = 0.5;
// Fixed points in the panel's own coordinates. Confirm runs from x 381 to 506 and cancel starts at
// 522, leaving a gap of 16.
constexpr CGRect kCodeFieldFrame{{392, 200}, {240, 30}};
constexpr CGRect kConfirmFrame{{381, 288}, {125, 42}};
constexpr CGRect kCancelFrame{{522, 288}, {125, 42}};
constexpr CGFloat kCodeFontSize = 19;

}  // namespace

std::shared_ptr<VerificationCodeView> VerificationCodeView::create(CGRect frame) {
    auto panel = std::make_shared<VerificationCodeView>(frame);
    // Done after construction because addButton calls shared_from_this, which fails until a
    // shared_ptr owns the view.
    panel->build();
    return panel;
}

VerificationCodeView::VerificationCodeView(CGRect frame) : UIView(frame) {}

void VerificationCodeView::build() {
    auto container = std::make_shared<UIView>(bounds());
    container->setBackgroundColor(UIColor::clearColor());
    container->addSubview(dimming());
    auto panel = std::make_shared<UIImageView>(kPanelFrame);
    panel->setImage(UIImage::imageNamed("LOGIN_CODE_BG"));
    container->addSubview(panel);

    loginVerificationImage_ = std::make_shared<UIImageView>(kPictureFrame);
    container->addSubview(loginVerificationImage_);

    verifiCodeTextField_ = std::make_shared<UITextField>(kCodeFieldFrame);
    verifiCodeTextField_->setBorderStyle(UITextBorderStyle::RoundedRect);
    verifiCodeTextField_->setFont(UIFont::systemFontOfSize(kCodeFontSize));
    verifiCodeTextField_->setAutocapitalizationType(UITextAutocapitalizationType::None);
    container->addSubview(verifiCodeTextField_);

    addButton(container, kConfirmFrame, "LOGIN_CODE_SURE", &VerificationCodeView::VerifiCode);
    addButton(container, kCancelFrame, "LOGIN_CODE_CANCLE", &VerificationCodeView::closeBtn);

    indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    indicator_->setCenter(loginVerificationImage_->center());
    indicator_->setHidesWhenStopped(true);
    indicator_->startAnimating();
    container->addSubview(indicator_);
    addSubview(container);
}

// A separate view, because alpha also fades everything inside a view: set on the container, it
// would make the panel half transparent too.
std::shared_ptr<UIView> VerificationCodeView::dimming() const {
    auto shade = std::make_shared<UIImageView>(bounds());
    shade->setBackgroundColor(UIColor::blackColor());
    shade->setAlpha(kDimmingAlpha);
    return shade;
}

void VerificationCodeView::addButton(const std::shared_ptr<UIView>& container, CGRect frame, const char* background,
                                     void (VerificationCodeView::*action)()) {
    auto button = std::make_shared<UIButton>(frame);
    button->setBackgroundImage(UIImage::imageNamed(background));
    // Weak, because the panel owns its buttons and a strong pointer here would keep both alive.
    std::weak_ptr<VerificationCodeView> weakSelf = std::static_pointer_cast<VerificationCodeView>(shared_from_this());
    button->addTarget(weakSelf, [weakSelf, action](UIControl&) {
        if (auto self = weakSelf.lock()) ((*self).*action)();
    });
    container->addSubview(button);
}

void VerificationCodeView::setloginVerificationImage(const std::optional<Bytes>& data) {
    // Without data the old picture is cleared. The spinner stops in either case, so an empty
    // picture area with no spinner means that none came.
    loginVerificationImage_->setImage(data ? UIImage::imageWithData(*data) : nullptr);
    indicator_->stopAnimating();
    verifiCodeTextField_->becomeFirstResponder();
}

void VerificationCodeView::VerifiCode() {
    const std::string code = verifiCodeTextField_->text();
    // An empty code is stopped here and the panel stays open for another try.
    if (code.empty()) {
        std::make_shared<UIAlertView>(kEmptyCodeTitle, kEmptyCodeMessage, std::weak_ptr<UIAlertViewDelegate>(),
                                      kOkTitle, std::vector<std::string>{})
            ->show();
        return;
    }
    if (auto delegate = m_delegate_.lock()) {
        // The keyboard closes before the code is passed on. If the delegate is gone, nothing
        // happens and the text stays.
        verifiCodeTextField_->resignFirstResponder();
        delegate->VerifiCode(code);
    }
}

void VerificationCodeView::closeBtn() {
    if (auto delegate = m_delegate_.lock()) delegate->closeCurrent();
}

}  // namespace velora::app
