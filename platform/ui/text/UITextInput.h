#pragma once

#include <string>

#include "platform/ui/text/UIKeyInput.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Where a caret key moves the caret: a character left or right, a line up
// or down (in one line: to its start or end), the start or end of the text.
enum class UITextCaretMove { Left, Right, Up, Down, Home, End };

// A text input that a desktop keyboard edits beyond typing: caret keys,
// forward Delete, the editing commands (which go through the general
// pasteboard) and an input method's marked text, the text it composes:
// shown at the caret, not yet part of the text, and replaced by what the
// method commits (insertText) as one change. Main thread only.
class UITextInput : public UIKeyInput {
public:
    virtual void moveCaret(UITextCaretMove move) = 0;
    // The selection, or else the character after the caret.
    virtual void deleteForward() = 0;
    virtual void selectAll() = 0;
    // The selection onto the pasteboard; nothing from a secure input.
    virtual void copy() = 0;
    virtual void cut() = 0;
    // The pasteboard's text in place of the selection, as one change: one
    // question to the input, one change notice. Nothing when the pasteboard
    // holds no text or the input refuses; answers whether it changed.
    virtual bool paste() = 0;

    virtual const std::string& markedText() const = 0;
    // Empty text ends the composition without a change.
    virtual void setMarkedText(std::string text) = 0;
};

}  // namespace velora::platform::ui
