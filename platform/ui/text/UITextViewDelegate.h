#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UITextView;

// What a text view asks and tells its delegate, on the main thread; every
// operation is optional and the defaults allow everything. Ranges count
// UTF-16 units.
class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;

    virtual bool textViewShouldBeginEditing(UITextView& /*textView*/) { return true; }
    virtual void textViewDidBeginEditing(UITextView& /*textView*/) {}
    virtual bool textViewShouldEndEditing(UITextView& /*textView*/) { return true; }
    virtual void textViewDidEndEditing(UITextView& /*textView*/) {}
    // Asked before each typed change, Return ("\n") included.
    virtual bool textViewShouldChangeTextInRange(UITextView& /*textView*/, NSRange /*range*/,
                                                 const std::string& /*text*/) {
        return true;
    }
    virtual void textViewDidChange(UITextView& /*textView*/) {}
    virtual void textViewDidChangeSelection(UITextView& /*textView*/) {}
};

}  // namespace velora::platform::ui
