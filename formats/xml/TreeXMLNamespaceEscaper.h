#pragma once

#include <libxml/tree.h>

#include <utility>
#include <vector>

#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

// Escapes the namespace values of a tree for the length of one write and puts
// them back afterwards. libxml2 writes a namespace value between quotes as it
// is, so a "<" or a bare "&" in it would make the written text unreadable;
// "&#38;", libxml2's own form of an ampersand there, is kept. Lives on the
// stack of the writing call, on the tree's thread.
class TreeXMLNamespaceEscaper {
public:
    // top: a document, an element or a namespace declaration.
    explicit TreeXMLNamespaceEscaper(xmlNodePtr top);
    ~TreeXMLNamespaceEscaper();
    TreeXMLNamespaceEscaper(const TreeXMLNamespaceEscaper&) = delete;
    TreeXMLNamespaceEscaper& operator=(const TreeXMLNamespaceEscaper&) = delete;

private:
    // Each escaped declaration with its own value.
    std::vector<std::pair<xmlNsPtr, const xmlChar*>> escaped_;

    void escapeDeclarationsBelow(xmlNodePtr top);
    void escape(xmlNsPtr ns);
};

}  // namespace velora::formats::xml
