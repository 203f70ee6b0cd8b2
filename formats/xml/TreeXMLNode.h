#pragma once

#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

class TreeXMLNode;
class TreeXMLElement;
using TreeXMLNodeRef = std::shared_ptr<TreeXMLNode>;
using TreeXMLElementRef = std::shared_ptr<TreeXMLElement>;
using TreeXMLNodes = std::vector<TreeXMLNodeRef>;
// Prefix and URI pairs for XPath queries.
using XPathNamespaces = std::vector<std::pair<std::string, std::string>>;

// One node of a libxml2 tree. A wrapper either owns its libxml2 node (made by
// the constructors or a copy: destroying the wrapper frees the subtree) or
// borrows it (handed out from a tree: valid only while the document or owning
// wrapper lives). Element nodes are always wrapped as TreeXMLElement. Names and
// values are cached per wrapper until a change made through it. No locks: a
// tree and its wrappers belong to one thread at a time.
class TreeXMLNode {
public:
    // A child element read in place, without a wrapper, for readers that want
    // only names and texts; its views last as long as the visit.
    struct ChildElement {
        std::string_view name;  // as name() gives it
        std::string_view text;  // as stringValue() gives it
        std::size_t childCount;
        xmlNodePtr node;
    };
    using ChildElementVisitor = std::function<void(const ChildElement&)>;

private:
    // Only the factories make wrappers; public constructors let them do so in
    // one allocation with the shared pointer's count.
    class Key {
        friend class TreeXMLNode;
        Key() = default;
    };

public:
    enum Kind : unsigned {
        Invalid, Document, Element, Attribute, Namespace, ProcessingInstruction, Comment, Text, DTD,
        EntityDeclaration, AttributeDeclaration, ElementDeclaration, NotationDeclaration
    };
    static constexpr const char* kErrorDomain = "TreeXMLErrorDomain";

    TreeXMLNode(Key, xmlNodePtr node, bool owns) : xmlNode_(node), shouldFreeXMLNode_(owns) {}
    virtual ~TreeXMLNode();
    TreeXMLNode(const TreeXMLNode&) = delete;
    TreeXMLNode& operator=(const TreeXMLNode&) = delete;

    // Constructors of new, owned nodes; none when libxml2 cannot make one.
    static TreeXMLElementRef elementWithName(std::string_view name);
    static TreeXMLElementRef elementWithNameStringValue(std::string_view name, std::string_view value);
    // Named "{URI}:local" until grafted under an element that declares the URI.
    static TreeXMLElementRef elementWithNameURI(std::string_view name, std::string_view uri);
    static TreeXMLNodeRef attributeWithName(std::string_view name, std::string_view value);
    static TreeXMLNodeRef attributeWithNameURI(std::string_view name, std::string_view uri, std::string_view value);
    static TreeXMLNodeRef textWithStringValue(std::string_view value);
    static TreeXMLNodeRef namespaceWithName(std::string_view name, std::string_view value);
    static TreeXMLNodeRef nodeConsumingXMLNode(xmlNodePtr node);
    static TreeXMLNodeRef nodeBorrowingXMLNode(xmlNodePtr node);

    static std::string localNameForName(std::string_view name);
    static std::optional<std::string> prefixForName(std::string_view name);

    std::optional<std::string> stringValue() const;
    void setStringValue(std::string_view value);
    std::optional<std::string> XMLString() const;
    std::optional<std::string> name();
    std::optional<std::string> qualifiedName() const;
    std::optional<std::string> localName() const;
    std::optional<std::string> prefix() const;
    std::optional<std::string> URI() const;
    // Borrowed wrappers in document order; empty when there are none.
    const TreeXMLNodes& children();
    std::size_t childCount() const;
    // Each child element that has a name and a text, in document order. No
    // wrapper is made and nothing is cached, so a reply of many records is
    // read without an object per field.
    void forEachChildElement(const ChildElementVisitor& visit) const;
    static void forEachChildElementOfNode(xmlNodePtr parent, const ChildElementVisitor& visit);
    TreeXMLNodeRef childAtIndex(std::size_t index);
    Kind kind() const;

    // Nothing on failure, with the error set when asked; an empty list when
    // the expression selects no node.
    std::optional<TreeXMLNodes> nodesForXPath(std::string_view xpath, ErrorRef* error);
    std::optional<TreeXMLNodes> nodesForXPathNamespaces(std::string_view xpath, const XPathNamespaces* namespaces,
                                                        ErrorRef* error);

    virtual std::string description();
    // A new owning wrapper of a deep copy; none without node.
    TreeXMLNodeRef copy() const;
    bool isEqual(TreeXMLNode& other);
    std::size_t hash() const;

    // A deep copy that the caller frees.
    xmlNodePtr XMLNodeCopy() const;
    xmlNodePtr XMLNode() const { return xmlNode_; }
    bool shouldFreeXMLNode() const { return shouldFreeXMLNode_; }
    void setShouldFreeXMLNode(bool owns) { shouldFreeXMLNode_ = owns; }
    void releaseCachedValues();
    std::optional<std::string> stringFromXMLString(const xmlChar* bytes) const;

protected:
    virtual const char* className() const { return "TreeXMLNode"; }
    bool isNamespaceDeclaration() const;
    // The wrappers of a node list, built on first request into the cache.
    static const TreeXMLNodes& cachedList(TreeXMLNodes& cache, bool& built, xmlNodePtr first);

    xmlNodePtr xmlNode_;
    bool shouldFreeXMLNode_;
    // Which caches are built, packed beside the flag above: a reply makes
    // wrappers by the ten thousand, so each is kept small.
    bool hasCachedName_ = false;
    bool hasCachedChildren_ = false;
    bool hasCachedAttributes_ = false;
    std::string cachedName_;
    TreeXMLNodes cachedChildren_;
    TreeXMLNodes cachedAttributes_;

private:
    static TreeXMLNodeRef wrap(xmlNodePtr node, bool owns);
    std::optional<std::string> ownName() const;
};

}  // namespace velora::formats::xml
