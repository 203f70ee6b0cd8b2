/*
 * Rewrites namespace values in the tree itself for as long as the object lives. The constructor
 * takes one declaration or walks a whole tree, swapping in an escaped copy where a value needs
 * one, and the destructor frees the copies and restores the original pointers.
 */
#include "formats/xml/TreeXMLNamespaceEscaper.h"

#include <cctype>
#include <string>
#include <string_view>

#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

namespace {

// A character reference ("&#38;", "&#x26;") starts at text[at].
bool startsCharacterReference(std::string_view text, std::size_t at) {
    // "&#x26;" puts digits at 3 and stops at the ";" at 5, so it counts; "&#;" has no digit and
    // "&#38" no semicolon, so neither does.
    std::size_t i = at + 1;
    if (i >= text.size() || text[i] != '#') return false;
    const bool hex = ++i < text.size() && text[i] == 'x';
    if (hex) ++i;
    const std::size_t digits = i;
    while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                                   : std::isdigit(static_cast<unsigned char>(text[i])))) {
        ++i;
    }
    return i > digits && i < text.size() && text[i] == ';';
}

bool descends(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

}  // namespace

TreeXMLNamespaceEscaper::TreeXMLNamespaceEscaper(xmlNodePtr top) {
    if (!top) return;
    if (top->type == XML_NAMESPACE_DECL) {
        escape(reinterpret_cast<xmlNsPtr>(top));
    } else {
        escapeDeclarationsBelow(top);
    }
}

TreeXMLNamespaceEscaper::~TreeXMLNamespaceEscaper() {
    for (auto& [ns, own] : escaped_) {
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = own;
    }
}

// Walks the tree without recursion, so that no depth of tree exhausts the stack.
void TreeXMLNamespaceEscaper::escapeDeclarationsBelow(xmlNodePtr top) {
    xmlNodePtr node = top;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) escape(ns);
        }
        if (descends(node) && node->children) {
            node = node->children;
            continue;
        }
        while (node != top && !node->next) node = node->parent;
        // The climb stops at top, so its siblings are not visited.
        node = node == top ? nullptr : node->next;
    }
}

void TreeXMLNamespaceEscaper::escape(xmlNsPtr ns) {
    if (!ns->href) return;
    const std::string_view value(reinterpret_cast<const char*>(ns->href));
    std::string escaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '<') {
            escaped += "&lt;";
        } else if (value[i] == '&' && !startsCharacterReference(value, i)) {
            escaped += "&amp;";
        } else {
            escaped += value[i];
        }
    }
    // Each replacement lengthens the text, so equal sizes mean nothing changed: "a<b&#38;" grows
    // to "a&lt;b&#38;".
    if (escaped.size() == value.size()) return;
    // Allocated by libxml2 because the destructor releases it with xmlFree.
    xmlChar* copy = xmlStrdup(reinterpret_cast<const xmlChar*>(escaped.c_str()));
    if (!copy) return;
    escaped_.emplace_back(ns, ns->href);
    ns->href = copy;
}

}  // namespace velora::formats::xml
