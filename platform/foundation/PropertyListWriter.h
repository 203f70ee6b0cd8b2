#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace velora::platform {

// Appends an XML property list to a text, element by element, laid out as
// libxml2 formats a whole tree (one element a line, two spaces a level, at
// most 60), so that a document written in parts is byte for byte the one
// PropertyList writes. The levels count from the <plist> element (0).
//
// The first value that cannot be written (see PropertyList) is kept as the
// problem, and the text is then of no use. One writer belongs to one thread.
class PropertyListWriter {
public:
    explicit PropertyListWriter(std::string& out) : out_(out) {}

    void beginDocument();
    void endDocument();
    // A plain scalar, an array or a dictionary.
    void value(const Value& value, int level);
    void beginDict(int level, bool empty);
    void endDict(int level);
    void beginArray(int level, bool empty);
    void endArray(int level);
    void key(const std::string& key, int level);
    void text(const std::string& text, int level);
    // A part written earlier at the same place.
    void append(std::string_view written) { out_.append(written); }

    std::string& out() { return out_; }
    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void refuse(std::string why);

private:
    std::string& out_;
    std::string problem_;

    void indent(int level);
    bool checkLevel(int level);
    void element(const char* name, std::string_view content, int level);
    void emptyElement(const char* name, int level);
    // A container's start tag, or its empty element.
    void open(const char* name, int level, bool empty);
    void close(const char* name, int level);
    void escaped(std::string_view content);
    void array(const Array& array, int level);
    void dict(const Dict& dict, int level);
};

}  // namespace velora::platform
