#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/EditableText.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/controls/UIControl.h"
#include "platform/ui/text/UITextFieldDelegate.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UITextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class UITextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// A field the user types one line into; a secure field's text is entered
// hidden. A tap (touch up inside) starts editing: the field becomes the first
// responder, the keyboard shows and typed text lands here. A tap on the
// clear button, while it shows, clears the text as well.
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
class UITextField : public UIControl, public EditableText {
public:
    static constexpr const char* kTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    explicit UITextField(CGRect frame = {});

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); setNeedsDisplay(); }
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style) { borderStyle_ = style; setNeedsDisplay(); }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; setNeedsDisplay(); }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditing() const { return editing_; }
    // Whether the clear button shows now, by its mode and the text.
    bool isClearButtonVisible() const;
    // A user's tap on the clear button: nothing when it does not show.
    void tapClearButton();

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    void touchesEnded(const UITouches& touches, const UIEvent& event) override;
    // The border of its style, the text (bullets when secure) or the
    // placeholder on one line, while editing the caret or the selection and
    // an input method's marked text underlined in place of the selection,
    // and the clear button while it shows.
    void drawRect(CGRect rect) override;
    // Where the clear button stands, in the field's coordinates.
    CGRect clearButtonRect() const;
    // Where the text shows within `bounds`: inside the border, left of the
    // clear button while it shows.
    CGRect textRectForBounds(CGRect bounds) const;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool shouldChangeText(NSRange range, const std::string& replacement) override;
    void textDidChange() override;
    void textStorageDidChange() override { setNeedsDisplay(); }
    bool handleReturn() override;

private:
    std::string placeholder_;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    bool clearsOnBeginEditing_ = false;
    bool editing_ = false;

    // The text as the field shows it: bullets in a secure field.
    std::string shownForm(const std::string& text) const;
    // The text (with the marked text, the selection or the caret while
    // editing) or the placeholder.
    void drawText(GraphicsContext& context, CGRect bounds) const;
};

}  // namespace velora::platform::ui
