#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyles.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIKeyInput.h"
#include "platform/ui/UITextInputTraits.h"
#include "platform/ui/UITextViewDelegate.h"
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
class UITextView : public UIView, public UIKeyInput, public UITextInputTraits {
public:
    static constexpr const char* kTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

    explicit UITextView(CGRect frame = {});

    const std::string& text() const { return text_; }
    // Puts the caret at the end.
    void setText(std::string text);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font) { font_ = std::move(font); }
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color) { textColor_ = color; }
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment alignment) { textAlignment_ = alignment; }
    bool isEditable() const { return editable_; }
    // Off also ends editing.
    void setEditable(bool editable);
    UIDataDetectorTypes dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(UIDataDetectorTypes types) { dataDetectorTypes_ = types; }
    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UITextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // In UTF-16 units, cut to the text.
    NSRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(NSRange range);

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool hasText() const override { return !text_.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void touchesEnded(const UITouches& touches, const UIEvent& event) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::string text_;
    UIFont font_ = UIFont::systemFontOfSize(UIFont::smallSystemFontSize());
    UIColor textColor_ = UIColor::blackColor();
    UITextAlignment textAlignment_ = UITextAlignment::Left;
    std::weak_ptr<UITextViewDelegate> delegate_;
    NSRange selectedRange_;
    UIDataDetectorTypes dataDetectorTypes_ = UIDataDetectorTypeNone;
    bool editable_ = true;

    void change(NSRange range, const std::string& replacement);
};

}  // namespace velora::platform::ui
