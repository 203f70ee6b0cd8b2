#pragma once

#include <string>
#include <string_view>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A reply's text as the XML readings take it. One control character that
// XML 1.0 forbids (as in a name) made a whole reply unreadable: it is read
// as U+FFFD. Line ends become line feeds, as XML reads them, before either
// reading: libxml2's stream reader leaves a carriage return in a CDATA
// section as it stands, where its document parser makes it a line feed.
// Fed a piece at a time or whole; a carriage return that ends a piece waits
// for the next. One object per text.
class LegibleReplyText {
public:
    static bool needsRewriting(std::string_view text);

    // Appends the legible form of `piece` to `out`.
    void append(std::string_view piece, std::string& out);
    // The text ends: a carriage return held back becomes a line feed.
    void finish(std::string& out);

private:
    bool heldCarriageReturn_ = false;
};

}  // namespace velora::cloud
