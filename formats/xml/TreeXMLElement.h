#pragma once

#include <map>

#include "formats/xml/TreeXMLNode.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

// An element node: children by name, attributes and namespace declarations.
// Nodes added are deep copies, re-bound to the namespaces in scope where they
// are grafted. A removed child stays valid as long as its wrapper (or its
// document) does.
class TreeXMLElement : public TreeXMLNode {
public:
    using TreeXMLNode::TreeXMLNode;
    using NamespaceSubstitutionMap = std::map<xmlNsPtr, xmlNsPtr>;

    // The text's root element as an owned tree; none (and error code -1) when
    // the text does not parse or has no root.
    static TreeXMLElementRef initWithXMLString(std::string_view text, ErrorRef* error);

    TreeXMLNodes namespaces() const;
    void setNamespaces(const TreeXMLNodes& namespaces);
    void addNamespace(const TreeXMLNode& ns);
    void addChild(const TreeXMLNode& child);
    void removeChild(const TreeXMLNodeRef& child);

    std::vector<TreeXMLElementRef> elementsForName(std::string_view name);
    // The libxml2 nodes of the elements that elementsForName finds, visited in
    // place: a list of many records is read without a wrapper per record.
    void forEachElementNamed(std::string_view name, const std::function<void(xmlNodePtr)>& visit);
    std::vector<TreeXMLElementRef> elementsForLocalNameURI(std::string_view localName, std::string_view uri);
    const TreeXMLNodes& attributes();
    void addAttribute(const TreeXMLNode& attribute);
    TreeXMLNodeRef attributeForXMLNode(xmlAttrPtr attribute);
    TreeXMLNodeRef attributeForName(std::string_view name);
    TreeXMLNodeRef attributeForLocalNameURI(std::string_view localName, std::string_view uri);
    std::optional<std::string> resolvePrefixForNamespaceURI(std::string_view uri) const;

    static void deleteNamespacePtr(xmlNsPtr ns, xmlNodePtr node);
    static void fixQualifiedNamesForNode(xmlNodePtr node, xmlNodePtr graftPoint);
    static void fixDuplicateNamespacesForNode(xmlNodePtr node, xmlNodePtr graftPoint,
                                              NamespaceSubstitutionMap& substitutions);
    static void fixUpNamespacesForNode(xmlNodePtr node, xmlNodePtr graftPoint,
                                       NamespaceSubstitutionMap& substitutions);
    static void fixUpNamespacesForNode(xmlNodePtr node, xmlNodePtr graftPoint);

protected:
    const char* className() const override { return "TreeXMLElement"; }

private:
    void declareNamespace(const TreeXMLNode& ns);
    void keepRemovedNode(xmlNodePtr node, TreeXMLNode& wrapper);
};

}  // namespace velora::formats::xml
