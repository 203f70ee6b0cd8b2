#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// One thing a web page shows, in document order, with its place on the
// laid-out page (in points, from the page's top left).
struct WebPageElement {
    enum class Kind { Text, Link, Image, Field, Button };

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
    // Starts a new line (a block, a break, a list item).
    bool startsLine = false;
    // Its line is centred (inside "<center>" or a block with align="center").
    bool centered = false;
    CGRect frame{};
};

}  // namespace velora::platform::ui
