/*
 * Turns the raw text of a message record into something a web view can show as plain text, and
 * measures the room it needs. A caller strips the markup with flattenHTML first and escapes the
 * rest afterwards. Measuring and the family name both use the system font at kFontSize, so sizes
 * and name belong to one font.
 */
#include "Classes/messages/RecordText.h"

#include "platform/ui/UIFont.h"
#include "platform/ui/UIStringDrawing.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

void replaceAll(std::string& text, const std::string& piece, const std::string& replacement) {
    // The search resumes behind the inserted replacement, so a replacement that contains the piece
    // cannot loop. The piece must not be empty; flattenHTML passes at least "<" and ">".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + replacement.size())) {
        text.replace(at, piece.size(), replacement);
    }
}

}  // namespace

std::string RecordText::flattenHTML(const std::string& text) {
    std::string flattened = text;
    std::size_t scanned = 0;
    while (scanned < text.size()) {
        const std::size_t open = text.find('<', scanned);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('>', open);
        if (close == std::string::npos) break;
        // Positions come from the untouched text while the copy shrinks, so they stay valid. In
        // "a<b>c<b>" the first pass already blanks both tags, giving "a c ", and the second finds
        // nothing left to replace.
        replaceAll(flattened, text.substr(open, close - open + 1), " ");
        scanned = close;
    }
    return flattened;
}

std::string RecordText::escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // One pass over the input, so the "&" of a reference just written is not escaped again.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

CGFloat RecordText::height(const std::string& text, CGFloat width) {
    return UIStringDrawing::sizeWithFont(text, UIFont::systemFontOfSize(kFontSize), {width, kMeasureHeight},
                                         UILineBreakMode::CharacterWrap)
        .height;
}

std::string RecordText::fontFamily() { return UIFont::systemFontOfSize(kFontSize).familyName(); }

}  // namespace velora::app
