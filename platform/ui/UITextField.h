#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyles.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIKeyInput.h"
#include "platform/ui/UITextFieldDelegate.h"
#include "platform/ui/UITextInputTraits.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UITextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class UITextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// A field the user types one line into; a secure field's text is entered
// hidden. A tap (touch up inside) starts editing: the field becomes the first
// responder, the keyboard shows and typed text lands here.
//
// Editing, in order: the delegate may refuse to begin; did-begin goes to the
// delegate, then EditingDidBegin to the actions and
// "UITextFieldTextDidBeginEditingNotification" to observers. Each typed
// change (a character, Delete, Clear) is first put to the delegate, which may
// refuse it; an accepted change sends EditingChanged and
// "UITextFieldTextDidChangeNotification". Return asks textFieldShouldReturn;
// when it answers yes, EditingDidEndOnExit goes to its actions, and a field
// with such actions then ends editing. Ending may be refused by the delegate;
// did-end goes to the delegate, EditingDidEnd to the actions and
// "UITextFieldTextDidEndEditingNotification" to observers. Setting the text
// by program tells no one.
//
// The delegate is not owned. Main thread only.
class UITextField : public UIControl, public UIKeyInput, public UITextInputTraits {
public:
    static constexpr const char* kTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    explicit UITextField(CGRect frame = {});

    const std::string& text() const { return text_; }
    // Puts the caret at the end.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    const UIFont& font() const { return font_; }
    void setFont(UIFont font) { font_ = std::move(font); }
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color) { textColor_ = color; }
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment alignment) { textAlignment_ = alignment; }
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style) { borderStyle_ = style; }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditing() const { return editing_; }
    // The selection in UTF-16 units; a caret is an empty range.
    NSRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(NSRange range);
    void selectAll();
    // Whether the clear button shows now, by its mode and the text.
    bool isClearButtonVisible() const;
    // A user's tap on the clear button: nothing when it does not show.
    void tapClearButton();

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
    std::string placeholder_;
    UIFont font_ = UIFont::systemFontOfSize(UIFont::smallSystemFontSize());
    UIColor textColor_ = UIColor::blackColor();
    UITextAlignment textAlignment_ = UITextAlignment::Left;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    NSRange selectedRange_;
    bool clearsOnBeginEditing_ = false;
    bool editing_ = false;

    // Applies a typed change the delegate accepts; answers whether it did.
    bool change(NSRange range, const std::string& replacement);
    void pressReturn();
};

}  // namespace velora::platform::ui
