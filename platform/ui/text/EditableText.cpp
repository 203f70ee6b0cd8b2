/*
 * Carries out edits on a text, its selection and a separate composition string. Typing, deleting,
 * cutting and pasting meet in one step, which asks the input, replaces the range, places the caret
 * and then notifies; setting the text by program skips the question. Ranges count UTF-16 units, so
 * lengths come from TextRanges rather than from the string's byte size.
 */
#include "platform/ui/text/EditableText.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/text/TextRanges.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    markedText_.clear();
    selectedRange_ = {TextRanges::length(text_), 0};
    textStorageDidChange();
}

void EditableText::setSelectedRange(NSRange range) {
    selectedRange_ = TextRanges::clamped(text_, range);
    textStorageDidChange();
}

// The range must already fit the text, so callers clamp it first. Replacing {1, 2} of "abcd" with
// "xyz" gives "axyzd" and the caret at 1 + 3 = 4. Text and caret are both set before either hook
// runs, and a refusal changes nothing.
bool EditableText::change(NSRange range, const std::string& replacement) {
    if (!shouldChangeText(range, replacement)) return false;
    text_ = TextRanges::replace(text_, range, replacement);
    selectedRange_ = {range.location + TextRanges::length(replacement), 0};
    textStorageDidChange();
    textDidChange();
    return true;
}

void EditableText::insertText(const std::string& text) {
    assertMainThread();
    markedText_.clear();
    if (text == "\n" && handleReturn()) return;
    // A refused change sends no notice, yet the composition was cleared above, so the notice is
    // sent here.
    if (!change(TextRanges::clamped(text_, selectedRange_), text)) textStorageDidChange();
}

void EditableText::deleteBackward() {
    assertMainThread();
    // An empty range means there is nothing to delete, and the input is not asked.
    const NSRange range = TextRanges::deletion(text_, selectedRange_);
    if (range.length > 0) change(range, "");
}

void EditableText::moveCaret(UITextCaretMove move) {
    const std::size_t length = TextRanges::length(text_);
    const NSRange selection = TextRanges::clamped(text_, selectedRange_);
    std::size_t caret = selection.location;
    switch (move) {
        case UITextCaretMove::Left:
            // A selection collapses to its start; a caret steps over a whole character.
            caret = selection.length > 0 ? selection.location : TextRanges::deletion(text_, {caret, 0}).location;
            break;
        case UITextCaretMove::Right:
            caret = selection.length > 0 ? selection.location + selection.length : TextRanges::following(text_, caret);
            break;
        case UITextCaretMove::Up:
        case UITextCaretMove::Home: caret = 0; break;
        case UITextCaretMove::Down:
        case UITextCaretMove::End: caret = length; break;
    }
    setSelectedRange({caret, 0});
}

void EditableText::deleteForward() {
    assertMainThread();
    const NSRange selection = TextRanges::clamped(text_, selectedRange_);
    if (selection.length > 0) {
        change(selection, "");
        return;
    }
    const std::size_t next = TextRanges::following(text_, selection.location);
    // At the end of the text nothing follows the caret, so no change is attempted.
    if (next > selection.location) change({selection.location, next - selection.location}, "");
}

void EditableText::selectAll() { setSelectedRange({0, TextRanges::length(text_)}); }

void EditableText::copy() {
    if (isSecureTextEntry() || selectedRange_.length == 0) return;
    UIPasteboard::generalPasteboard().setString(TextRanges::substring(text_, selectedRange_));
}

void EditableText::cut() {
    if (isSecureTextEntry() || selectedRange_.length == 0) return;
    // Copying comes first because the change collapses the selection; the pasteboard keeps the
    // text even if the input refuses the removal.
    copy();
    change(TextRanges::clamped(text_, selectedRange_), "");
}

bool EditableText::paste() {
    assertMainThread();
    const auto text = UIPasteboard::generalPasteboard().string();
    if (!text || text->empty()) return false;
    // Pasted text bypasses handleReturn, so a lone line break is inserted as text if the input
    // agrees.
    return change(TextRanges::clamped(text_, selectedRange_), *text);
}

void EditableText::setMarkedText(std::string text) {
    markedText_ = std::move(text);
    textStorageDidChange();
}

}  // namespace velora::platform::ui
