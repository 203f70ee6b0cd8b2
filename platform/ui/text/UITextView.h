#pragma once

#include <memory>
#include <string>

#include "platform/ui/text/EditableText.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/text/UITextViewDelegate.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Kinds of text a text view turns into links; a mask.
using UIDataDetectorTypes = unsigned;
inline constexpr UIDataDetectorTypes UIDataDetectorTypeNone = 0;
inline constexpr UIDataDetectorTypes UIDataDetectorTypePhoneNumber = 1u << 0;
inline constexpr UIDataDetectorTypes UIDataDetectorTypeLink = 1u << 1;

// Text of several lines, editable unless switched off. A tap on an editable
// view starts editing (first responder, keyboard). Each typed change, Return
// ("\n") included, is put to the delegate first; an accepted one replaces the
// selection, puts the caret after it, tells the delegate textViewDidChange
// and posts "UITextViewTextDidChangeNotification". Setting the text or the
// selection by program tells no one.
//
// The delegate is not owned. Main thread only.
class UITextView : public UIView, public EditableText {
public:
    static constexpr const char* kTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

    explicit UITextView(CGRect frame = {});

    bool isEditable() const { return editable_; }
    // Off also ends editing.
    void setEditable(bool editable);
    UIDataDetectorTypes dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(UIDataDetectorTypes types) { dataDetectorTypes_ = types; }
    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UITextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    void touchesEnded(const UITouches& touches, const UIEvent& event) override;
    // The text wrapped at words inside an 8-point margin.
    void drawRect(CGRect rect) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool shouldChangeText(NSRange range, const std::string& replacement) override;
    void textDidChange() override;
    void textStorageDidChange() override { setNeedsDisplay(); }

private:
    std::weak_ptr<UITextViewDelegate> delegate_;
    UIDataDetectorTypes dataDetectorTypes_ = UIDataDetectorTypeNone;
    bool editable_ = true;
};

}  // namespace velora::platform::ui
