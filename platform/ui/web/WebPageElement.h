#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/web/WebPageStyle.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// One thing a web page shows, in document order, with its place on the
// laid-out page (in points, from the page's top left).
struct WebPageElement {
    // A DocumentPage is a page of the page's PDF.
    enum class Kind { Text, Link, Image, Field, Button, DocumentPage };

    Kind kind = Kind::Text;
    // What it shows: the text, a link's text, an image's alternative text,
    // a field's value, a button's title.
    std::string text;
    // A link's target or an image's source, resolved against the page.
    std::optional<Url> url;
    // A field's or button's name, and for fields the input type
    // ("text", "password", "hidden", "textarea", ...).
    std::string name;
    std::string inputType;
    // The form a field or button belongs to (an index into the page's forms).
    std::optional<std::size_t> form;
    // Starts a new line (a block, a break, a list item), this much below
    // the line before it.
    bool startsLine = false;
    CGFloat spaceAbove = 0;
    // A piece of a long run of text. Each piece but the last is cut at a
    // blank, which the gap after it stands for, or, with none near its end,
    // between two characters: the piece after such a cut continues the run
    // with no blank between them.
    bool continuesRun = false;
    // A piece of a long run after its first. As the page is laid out, the
    // piece before it hands on the part of its last line that a whole
    // line would not end with, so that the run reads on in full lines.
    bool isLaterPiece = false;
    WebPageStyle style;
    // An image's size as the page gives it ("width", "height"), and its
    // picture once decoded; without a picture it shows as an empty box.
    std::optional<CGFloat> declaredWidth;
    std::optional<CGFloat> declaredHeight;
    UIImageRef image;
    // An image or document page as wide as the line, its height in the
    // proportion of its declared sides (of its picture without them).
    bool fillsWidth = false;
    // A DocumentPage's page of the PDF.
    std::size_t page = 0;
    // In a table row: the cell's column of `columns`; the first element of
    // a cell starts it, and the first cell (column 0) a new row.
    int column = 0;
    int columns = 0;
    bool startsCell = false;
    CGRect frame{};
};

}  // namespace velora::platform::ui
