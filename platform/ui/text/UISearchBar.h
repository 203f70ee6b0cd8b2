#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/text/UISearchBarDelegate.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A search field with an optional cancel button, both subviews of the bar.
// Typing, the search key and the cancel button reach the delegate; setting
// the text by program tells no one. As on the platform, the cancel button is
// disabled whenever the field stops editing and enabled when it starts. The
// delegate is not owned. Main thread only.
class UISearchBar : public UIView {
public:
    static constexpr CGFloat kHeight = 44;

    explicit UISearchBar(CGRect frame = {});
    ~UISearchBar() override;

    std::string text() const { return field_->text(); }
    void setText(std::string text) { field_->setText(std::move(text)); }
    std::string placeholder() const { return field_->placeholder(); }
    void setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }
    bool showsCancelButton() const { return !cancelButton_->isHidden(); }
    void setShowsCancelButton(bool shows, bool animated = false);
    std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UISearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    // The bar's parts, as the platform keeps them among its subviews.
    const std::shared_ptr<UITextField>& searchField() const { return field_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }

    // Editing happens in the search field.
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    void layoutSubviews() override;
    // A grey-blue gradient with a dark line along its bottom.
    void drawRect(CGRect rect) override;

private:
    class FieldDelegate;

    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIButton> cancelButton_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<UISearchBarDelegate> delegate_;
};

}  // namespace velora::platform::ui
