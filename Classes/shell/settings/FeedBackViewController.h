#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/session/content/CatalogDelegate.h"
#include "Classes/session/content/CatalogRequest.h"
#include "Classes/shell/settings/CommonViewController.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/text/UITextViewDelegate.h"

namespace velora::app {

// The "反馈" screen that the settings push: a suggestion of at least ten
// characters in the nib kNibName's text view, a counter of the units left
// of kLimit (a character outside 7-bit ASCII counts 2), clear and submit,
// and the feedback request (10002) with the product, client, device and
// system facts under the overlay. Only the reply code "0" is thanked for;
// the overlay goes with every reply. Main thread.
class FeedBackViewController : public CommonViewController, public UITextViewDelegate, public CatalogDelegate {
public:
    static constexpr const char* kNibName = "FeedBackViewController";
    static constexpr const char* kTitle = "反馈";
    static constexpr const char* kPlaceholder = "在此输入您的建议内容...（不少于10个字）";
    static constexpr unsigned kLimit = 100;
    // Fewer UTF-16 units than this are refused.
    static constexpr std::size_t kShortest = 10;
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kTooShortMessage = "建议内容少于10个字，请继续输入！";
    static constexpr const char* kThanksMessage = "感谢您的支持,您反馈的问题我们会尽快解决!";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kBackTitle = "云存储";
    static constexpr const char* kSuccessCode = "0";

    explicit FeedBackViewController(std::optional<std::string> nibName) : CommonViewController(std::move(nibName)) {}

    bool isPushFromSetting() const { return isPushFromSetting_; }
    void setIsPushFromSetting(bool fromSetting) { isPushFromSetting_ = fromSetting; }
    unsigned surpluscount() const { return surpluscount_; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void declareNibConnections(NibConnections& connections) override;

    void textViewDidBeginEditing(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    // Only changes that start before kLimit characters.
    bool textViewShouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& text) override;
    void textViewDidChange(UITextView& textView) override;

    // Length in units: 1 for a UTF-16 unit below 128, 2 for any other.
    static unsigned unicodeLengthOfString(const std::string& text);
    // The clear button: empty text, kLimit left.
    void cancel();
    // The submit button: sends a text of kShortest characters or more.
    void submit();
    void sendRequest();
    void setCatalogValue(const ArrayRef& values, int type) override;

    const std::shared_ptr<UITextView>& textView() const { return textView_; }
    const std::shared_ptr<UILabel>& stringcount() const { return stringcount_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancel_; }
    const std::shared_ptr<UIButton>& submitButton() const { return submit_; }

private:
    unsigned surpluscount_ = kLimit;
    bool isPushFromSetting_ = false;
    std::unique_ptr<CatalogRequest> catalogReq_;
    std::shared_ptr<UIButton> cancel_;
    std::shared_ptr<UIButton> submit_;
    std::shared_ptr<UITextView> textView_;
    std::shared_ptr<UILabel> stringcount_;

    void styleControls();
    void addBackHomeItem();
    void showCount();
    static void showAlert(const char* message);
};

}  // namespace velora::app
