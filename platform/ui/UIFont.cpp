/*
 * Derives a font's weight, family and line height from its name and size.
 */
#include "platform/ui/UIFont.h"

#include <cmath>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIFont UIFont::fontWithName(std::string name, CGFloat size) {
    const bool bold = name.find("Bold") != std::string::npos;
    return UIFont(std::move(name), size, bold);
}

// A name without "-" is its own family, since substr then takes everything.
std::string UIFont::familyName() const { return name_.substr(0, name_.find('-')); }

CGFloat UIFont::lineHeight() const { return std::ceil(font().lineHeight()); }

}  // namespace velora::platform::ui
