/*
 * Applies edits to a text and keeps its selection in step. Typing, deleting and pasting all go
 * through change, which asks shouldChangeText, then replaces the text, sets the caret and calls
 * the two change hooks. setText skips both the question and textDidChange.
 */
#include "platform/ui/EditableText.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/TextRanges.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    selectedRange_ = {TextRanges::length(text_), 0};
    textStorageDidChange();
}

void EditableText::setSelectedRange(NSRange range) { selectedRange_ = TextRanges::clamped(text_, range); }

bool EditableText::change(NSRange range, const std::string& replacement) {
    if (!shouldChangeText(range, replacement)) return false;
    text_ = TextRanges::replace(text_, range, replacement);
    // The caret goes behind the new text: replacing {2, 3} with "ab" leaves {4, 0}. It is set
    // before the hooks run, so they see text and selection agree.
    selectedRange_ = {range.location + TextRanges::length(replacement), 0};
    textStorageDidChange();
    textDidChange();
    return true;
}

void EditableText::insertText(const std::string& text) {
    assertMainThread();
    if (text == "\n" && handleReturn()) return;
    change(TextRanges::clamped(text_, selectedRange_), text);
}

void EditableText::deleteBackward() {
    assertMainThread();
    const NSRange range = TextRanges::deletion(text_, selectedRange_);
    if (range.length > 0) change(range, "");
}

bool EditableText::paste() {
    assertMainThread();
    const auto text = UIPasteboard::generalPasteboard().string();
    if (!text || text->empty()) return false;
    return change(TextRanges::clamped(text_, selectedRange_), *text);
}

}  // namespace velora::platform::ui
