#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyles.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/text/UITextInput.h"
#include "platform/ui/text/UITextInputTraits.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The text a text input edits and how it shows it: the text, the selection
// (UTF-16 units; a caret is an empty range), font, colour and alignment, and
// the keys. A key replaces the selection (Delete: the selection or the
// character before the caret) once the input agrees, and leaves the caret
// after the new text. Setting the text by program puts the caret at the end,
// ends a composition and asks no one. A part of each text input view; main
// thread only.
class EditableText : public UITextInput, public UITextInputTraits {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font) { font_ = std::move(font); textStorageDidChange(); }
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color) { textColor_ = color; textStorageDidChange(); }
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment alignment) { textAlignment_ = alignment; textStorageDidChange(); }
    NSRange selectedRange() const { return selectedRange_; }
    // Cut to the text.
    void setSelectedRange(NSRange range);

    bool hasText() const override { return !text_.empty(); }
    // Ends a composition: the text replaces the marked text.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void moveCaret(UITextCaretMove move) override;
    void deleteForward() override;
    void selectAll() override;
    void copy() override;
    void cut() override;
    bool paste() override;
    const std::string& markedText() const override { return markedText_; }
    void setMarkedText(std::string text) override;

protected:
    // The input's say on a typed change, and what it does after one.
    virtual bool shouldChangeText(NSRange range, const std::string& replacement) = 0;
    virtual void textDidChange() = 0;
    // The stored text, the selection, the marked text or the text's look
    // changed, by a key or by the program.
    virtual void textStorageDidChange() {}
    // Return: true when the input handles it itself rather than as a line end.
    virtual bool handleReturn() { return false; }
    // Replaces without asking; answers whether the input agreed.
    bool change(NSRange range, const std::string& replacement);

private:
    std::string text_;
    UIFont font_ = UIFont::systemFontOfSize(UIFont::smallSystemFontSize());
    UIColor textColor_ = UIColor::blackColor();
    UITextAlignment textAlignment_ = UITextAlignment::Left;
    NSRange selectedRange_;
    std::string markedText_;
};

}  // namespace velora::platform::ui
