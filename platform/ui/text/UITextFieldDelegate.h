#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UITextField;

// What a text field asks and tells its delegate, on the main thread; every
// operation is optional and the defaults allow everything. Ranges count
// UTF-16 units.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(UITextField& /*textField*/) { return true; }
    virtual void textFieldDidBeginEditing(UITextField& /*textField*/) {}
    virtual bool textFieldShouldEndEditing(UITextField& /*textField*/) { return true; }
    virtual void textFieldDidEndEditing(UITextField& /*textField*/) {}
    // Asked before each typed change: `range` of the text is to become `string`
    // (empty for a deletion).
    virtual bool textFieldShouldChangeCharactersInRange(UITextField& /*textField*/, NSRange /*range*/,
                                                        const std::string& /*string*/) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField& /*textField*/) { return true; }
    virtual bool textFieldShouldReturn(UITextField& /*textField*/) { return true; }
};

}  // namespace velora::platform::ui
