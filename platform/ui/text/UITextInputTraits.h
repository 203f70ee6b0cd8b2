/*
 * Holds the keyboard and typing preferences of a text input as plain values with getters and
 * setters. Setting one stores it and does nothing else; whoever uses a trait reads it when needed,
 * as UITextField does with the secure flag while drawing.
 */
#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The numbers are those of UIKit's enumeration, so keep them when adding or reordering entries.
enum class UIKeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
};

// Numbered as in UIKit too.
enum class UIReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10,
};

enum class UITextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
// No is 1 and Default is 0, so a value must not be tested as a boolean: No would count as true.
enum class UITextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

// The keyboard a text input asks for and how typing into it behaves; the
// headless keyboard only records them. A part of each text input.
class UITextInputTraits {
public:
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return autocapitalizationType_; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { autocapitalizationType_ = type; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(UITextAutocorrectionType type) { autocorrectionType_ = type; }
    bool isSecureTextEntry() const { return secureTextEntry_; }
    // Changes how the text is shown and read by views, not the stored text.
    void setSecureTextEntry(bool secure) { secureTextEntry_ = secure; }

private:
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    // Sentences, not the zero value None, is the starting choice.
    UITextAutocapitalizationType autocapitalizationType_ = UITextAutocapitalizationType::Sentences;
    UITextAutocorrectionType autocorrectionType_ = UITextAutocorrectionType::Default;
    bool secureTextEntry_ = false;
};

}  // namespace velora::platform::ui
