#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The text of a message record as the record screens show it: measured in
// the 14-point system font, stripped of markup and escaped, so that a record
// reads as text and opens no element or link. Stateless; main thread.
class RecordText {
public:
    static constexpr CGFloat kFontSize = 14;
    static constexpr CGFloat kMeasureHeight = 1000;

    // Every "<…>" of the text becomes one blank; a "<" without its ">" stays.
    static std::string flattenHTML(const std::string& text);
    // "&", "<", ">" and quotes as character references.
    static std::string escaped(const std::string& text);
    // The height of the text in the font, wrapped by characters in a box
    // `width` wide and kMeasureHeight high.
    static CGFloat height(const std::string& text, CGFloat width);
    // The family name of the 14-point system font.
    static std::string fontFamily();
};

}  // namespace velora::app
