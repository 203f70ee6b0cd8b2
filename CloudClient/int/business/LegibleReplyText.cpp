/*
 * Rewrites a reply's bytes in one pass, holding a carriage return until the next byte shows
 * whether a line feed follows. The held state survives between calls of append, so a pair split
 * over two pieces still becomes one line end. finish comes last and also readies the flag.
 */
#include "CloudClient/int/business/LegibleReplyText.h"

#include <algorithm>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// XML 1.0 has no place for the C0 controls but tab, line feed and carriage
// return (NUL ends the text for libxml2).
bool isForbiddenControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0 && byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

bool needsRewritingChar(char c) { return isForbiddenControl(c) || c == '\r'; }

}  // namespace

bool LegibleReplyText::needsRewriting(std::string_view text) {
    return std::any_of(text.begin(), text.end(), needsRewritingChar);
}

void LegibleReplyText::append(std::string_view piece, std::string& out) {
    out.reserve(out.size() + piece.size());
    for (const char c : piece) {
        if (heldCarriageReturn_) {
            heldCarriageReturn_ = false;
            // "a\r\nb" becomes "a\nb"; in "a\r\rb" the second carriage return falls through and is
            // held in turn, giving "a\n\nb".
            out += '\n';
            if (c == '\n') continue;
        }
        if (c == '\r') {
            heldCarriageReturn_ = true;
        } else if (isForbiddenControl(c)) {
            out += kReplacementCharacter;
        } else {
            out += c;
        }
    }
}

void LegibleReplyText::finish(std::string& out) {
    if (heldCarriageReturn_) out += '\n';
    heldCarriageReturn_ = false;
}

}  // namespace velora::cloud
