#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

// One property line of a vCard, parameters and value decoded.
struct VCardProperty {
    std::string name;
    // In the order written, without "CHARSET=UTF-8" and "ENCODING=QUOTED-PRINTABLE".
    std::vector<std::string> parameters;
    bool utf8Charset = false;
    // Unfolded and quoted-printable decoded; not checked to be UTF-8.
    std::string value;
};

// The line layer of vCard 2.1 text. Lines are written one to a property,
// ending in "\n"; a value holding a carriage return or a line feed is written
// quoted-printable (";ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8", soft line
// breaks "=\n"), so line ends inside values never start a property of their
// own. Reading takes "\n" and "\r\n" line ends, folded lines (a line starting
// with a blank or a tab continues the previous one, the blank kept),
// quoted-printable values with their soft breaks, and parameters in any
// order. Stateless; thread-safe.
class VCardLines {
public:
    // `prefix` is the property as far as its colon ("TEL;CELL:").
    static std::string line(std::string_view prefix, std::string_view value);
    // Lines without a colon are skipped.
    static std::vector<VCardProperty> read(std::string_view text);
};

}  // namespace velora::app
