/*
 * Wraps libxml2 nodes in shared objects that either own their node or borrow it from a tree.
 * Factories build detached nodes that their wrapper owns, while child lists and XPath results are
 * borrowed wrappers that do not free anything. A namespace declaration travels as a node pointer
 * too, although its structure is a different, smaller one, so the accessors test for it before
 * they read node fields. Names and lists are cached on first use and stay as they are until
 * releaseCachedValues clears them.
 */
#include "formats/xml/TreeXMLNode.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <typeinfo>

#include "formats/xml/TreeXMLDocument.h"
#include "formats/xml/TreeXMLElement.h"
#include "formats/xml/TreeXMLNamespaceEscaper.h"
#include "platform/foundation/Format.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

namespace {

// With uri "urn:x" and name "a:b" this gives "{urn:x}:b": the local part replaces the prefixed
// name.
constexpr const char* kPlaceholderNameFormat = "{%@}:%@";
// XPath 1.0 has no default namespace for unprefixed names, so an unprefixed declaration is
// registered under this prefix, and a query reaches its elements as "_def_ns:item".
constexpr const char* kDefaultNamespacePrefix = "_def_ns";
constexpr const char* kErrorKey = "error";
constexpr const char* kInvalidNodeText = "invalid node";

// The parser is set up once, before any parse.
const bool parserInitialised = (xmlInitParser(), true);

// The pointer is into the string and lasts only as long as it does; a temporary argument lives to
// the end of the full expression, which is enough for libxml2 calls that copy their input.
const xmlChar* xml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// Neither this nor view accepts null; callers test the pointer first.
std::string text(const xmlChar* bytes) { return reinterpret_cast<const char*>(bytes); }

std::string_view view(const xmlChar* bytes) { return reinterpret_cast<const char*>(bytes); }

struct XMLFree {
    void operator()(xmlChar* bytes) const { xmlFree(bytes); }
};
using OwnedXMLText = std::unique_ptr<xmlChar, XMLFree>;

// Takes the place of libxml2's default error output during a query. The error itself is still read
// from the context's lastError.
void silence(void*, xmlErrorPtr) {}

// Callers may pass a null error when they do not want the details.
void setError(ErrorRef* error, std::int64_t code, DictRef userInfo = nullptr) {
    if (error) *error = std::make_shared<Error>(TreeXMLNode::kErrorDomain, code, std::move(userInfo));
}

// A tree without a document gets a temporary one for an XPath query; the tree
// is given back unchanged when the query ends.
class TemporaryDocument {
public:
    // Climbs to the topmost ancestor because the document pointer has to be set for the whole
    // tree, not just for the queried node. If no document can be made, node->doc stays null and
    // the caller has to check it.
    explicit TemporaryDocument(xmlNodePtr node) {
        if (node->doc) return;
        top_ = node;
        while (top_->parent) top_ = top_->parent;
        doc_ = xmlNewDoc(nullptr);
        if (doc_) xmlDocSetRootElement(doc_, top_);
    }
    ~TemporaryDocument() {
        if (!doc_) return;
        // The order matters: xmlFreeDoc frees whatever still hangs under the document, so the tree
        // is unlinked first, and its document pointers are cleared so that none is left pointing
        // at freed memory.
        xmlUnlinkNode(top_);
        xmlSetTreeDoc(top_, nullptr);
        xmlFreeDoc(doc_);
    }
    TemporaryDocument(const TemporaryDocument&) = delete;
    TemporaryDocument& operator=(const TemporaryDocument&) = delete;

private:
    xmlNodePtr top_ = nullptr;
    xmlDocPtr doc_ = nullptr;
};

void registerOwnNamespaces(xmlXPathContextPtr context, xmlNodePtr node) {
    // A document has no namespace of its own, so its root element stands in for it.
    xmlNodePtr start = node->type == XML_DOCUMENT_NODE ? xmlDocGetRootElement(node->doc) : node;
    if (!start || start->type != XML_ELEMENT_NODE) return;
    // Starts at the namespace the element itself uses and follows the declarations linked after
    // it.
    for (xmlNsPtr ns = start->ns; ns; ns = ns->next) {
        const xmlChar* prefix = ns->prefix ? ns->prefix : reinterpret_cast<const xmlChar*>(kDefaultNamespacePrefix);
        xmlXPathRegisterNs(context, prefix, ns->href);
    }
}

// XPath answers namespace nodes as copies it frees with the result; hand out
// the declaration in the tree instead.
xmlNodePtr resultNode(xmlNodePtr node) {
    if (node->type != XML_NAMESPACE_DECL) return node;
    auto* copy = reinterpret_cast<xmlNsPtr>(node);
    // In such a copy, libxml2 stores the element the namespace was found on in the next field.
    // Without an element there, the declaration cannot be looked up and the result is dropped.
    auto* owner = reinterpret_cast<xmlNodePtr>(copy->next);
    if (!owner || owner->type != XML_ELEMENT_NODE) return nullptr;
    return reinterpret_cast<xmlNodePtr>(xmlSearchNs(owner->doc, owner, copy->prefix));
}

bool isText(const xmlNode* node) { return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE; }

// The content libxml2 would give for the node when it is held by one text
// node or is empty, read in place: most replies hold one text per element.
const xmlChar* plainContent(xmlNodePtr node) {
    // "<a>x</a>" gives "x" and "<a/>" gives the empty text, but "<a>x<b/></a>" has two children
    // and gives null, which tells the caller to have libxml2 assemble the content.
    static const xmlChar empty[] = "";
    if (isText(node)) return node->content;
    if (node->type == XML_ELEMENT_NODE && !node->children) return empty;
    const bool holder = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
    xmlNodePtr only = holder ? node->children : nullptr;
    return only && !only->next && isText(only) ? only->content : nullptr;
}

// The qualified name read in place; a prefixed one is joined in the buffer.
std::string_view qualifiedNameInPlace(xmlNodePtr node, std::string& buffer) {
    // The view points into the node or into the buffer, so it is good only until the node changes
    // or the buffer is used for the next name.
    if (!node->ns || !node->ns->prefix) return view(node->name);
    buffer.assign(view(node->ns->prefix)).append(1, ':').append(view(node->name));
    return buffer;
}

// The first child of a node of this tree. An entity reference's children
// field points at the entity's declaration, which belongs to the document type
// and is not laid out as a node: references are not descended into.
xmlNodePtr firstChildOf(const xmlNode* node) {
    if (!node || node->type == XML_NAMESPACE_DECL || node->type == XML_ENTITY_REF_NODE) return nullptr;
    return node->children;
}

// Only elements and attributes carry a namespace; in the declarations of a
// document type the same place holds other fields.
const xmlNs* namespaceOf(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE ? node->ns : nullptr;
}

std::size_t countList(xmlNodePtr first) {
    std::size_t count = 0;
    for (xmlNodePtr node = first; node; node = node->next) ++count;
    return count;
}

void freeXMLNode(xmlNodePtr node) {
    // The type field sits at the same place in a namespace declaration as in a node, so it can be
    // read before it is known which of the two this is.
    if (node->type == XML_NAMESPACE_DECL) {
        xmlFreeNs(reinterpret_cast<xmlNsPtr>(node));
    } else if (node->type == XML_ATTRIBUTE_NODE) {
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
    } else {
        xmlFreeNode(node);
    }
}

}  // namespace

TreeXMLNode::~TreeXMLNode() {
    // A borrowed node is left to the tree that holds it.
    if (xmlNode_ && shouldFreeXMLNode_) freeXMLNode(xmlNode_);
}

TreeXMLNodeRef TreeXMLNode::wrap(xmlNodePtr node, bool owns) {
    // Null passes through, so factories can hand over the result of a failed allocation unchecked.
    if (!node) return nullptr;
    // Every element node gets a TreeXMLElement here; the static cast in elementWithName relies on
    // it.
    if (node->type == XML_ELEMENT_NODE) return std::make_shared<TreeXMLElement>(Key(), node, owns);
    return std::make_shared<TreeXMLNode>(Key(), node, owns);
}

TreeXMLNodeRef TreeXMLNode::nodeConsumingXMLNode(xmlNodePtr node) { return wrap(node, true); }

TreeXMLNodeRef TreeXMLNode::nodeBorrowingXMLNode(xmlNodePtr node) { return wrap(node, false); }

TreeXMLElementRef TreeXMLNode::elementWithName(std::string_view name) {
    // The name is copied into a string first because a string_view need not end in a null byte,
    // which libxml2 requires.
    return std::static_pointer_cast<TreeXMLElement>(wrap(xmlNewNode(nullptr, xml(std::string(name))), true));
}

TreeXMLElementRef TreeXMLNode::elementWithNameStringValue(std::string_view name, std::string_view value) {
    auto element = elementWithName(name);
    if (!element) return nullptr;
    xmlNodePtr textNode = xmlNewText(xml(std::string(value)));
    if (!textNode) return nullptr;
    // Once added, the text belongs to the element. Only when adding fails is it still ours to
    // free.
    if (!xmlAddChild(element->XMLNode(), textNode)) {
        xmlFreeNode(textNode);
        return nullptr;
    }
    return element;
}

TreeXMLElementRef TreeXMLNode::elementWithNameURI(std::string_view name, std::string_view uri) {
    // No namespace is declared or bound here: the uri is carried in the node's name alone, in the
    // placeholder form, so URI() has none to report for the new element.
    return elementWithName(format(kPlaceholderNameFormat, uri, localNameForName(name)));
}

TreeXMLNodeRef TreeXMLNode::attributeWithName(std::string_view name, std::string_view value) {
    xmlAttrPtr attribute = xmlNewProp(nullptr, xml(std::string(name)), xml(std::string(value)));
    return wrap(reinterpret_cast<xmlNodePtr>(attribute), true);
}

TreeXMLNodeRef TreeXMLNode::attributeWithNameURI(std::string_view name, std::string_view uri,
                                                 std::string_view value) {
    return attributeWithName(format(kPlaceholderNameFormat, uri, localNameForName(name)), value);
}

TreeXMLNodeRef TreeXMLNode::textWithStringValue(std::string_view value) {
    return wrap(xmlNewText(xml(std::string(value))), true);
}

TreeXMLNodeRef TreeXMLNode::namespaceWithName(std::string_view name, std::string_view value) {
    const std::string prefix(name);
    // An empty name becomes a null prefix, which is how libxml2 marks a default namespace
    // declaration.
    xmlNsPtr ns = xmlNewNs(nullptr, xml(std::string(value)), prefix.empty() ? nullptr : xml(prefix));
    return wrap(reinterpret_cast<xmlNodePtr>(ns), true);
}

std::string TreeXMLNode::localNameForName(std::string_view name) {
    // Splits at the first colon: "a:b" gives "b" and "a:b:c" gives "b:c". A name that ends in its
    // only colon, such as "a:", is returned whole rather than as an empty name.
    const auto colon = name.find(':');
    if (colon == std::string_view::npos || colon + 1 == name.size()) return std::string(name);
    return std::string(name.substr(colon + 1));
}

std::optional<std::string> TreeXMLNode::prefixForName(std::string_view name) {
    const auto colon = name.find(':');
    // No colon means no prefix at all, which differs from ":b", whose prefix is the empty string.
    if (colon == std::string_view::npos) return std::nullopt;
    return std::string(name.substr(0, colon));
}

bool TreeXMLNode::isNamespaceDeclaration() const { return xmlNode_ && xmlNode_->type == XML_NAMESPACE_DECL; }

std::optional<std::string> TreeXMLNode::stringValue() const {
    if (!xmlNode_) return std::nullopt;
    // Has to come before the content is read, since a namespace declaration has no content or
    // children fields.
    if (isNamespaceDeclaration()) return stringFromXMLString(reinterpret_cast<xmlNsPtr>(xmlNode_)->href);
    if (const xmlChar* content = plainContent(xmlNode_)) return stringFromXMLString(content);
    // Mixed or nested content is joined by libxml2 into a new buffer, which is ours to free once
    // it is copied.
    xmlChar* content = xmlNodeGetContent(xmlNode_);
    auto value = stringFromXMLString(content);
    xmlFree(content);
    return value;
}

void TreeXMLNode::setStringValue(std::string_view value) {
    if (!xmlNode_) return;
    // Copied before the old value is freed, so a view into that old value can be passed in.
    const std::string copy(value);
    if (isNamespaceDeclaration()) {
        auto* ns = reinterpret_cast<xmlNsPtr>(xmlNode_);
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(xml(copy));
        return;
    }
    xmlNodeSetContent(xmlNode_, xml(copy));
}

std::optional<std::string> TreeXMLNode::XMLString() const {
    if (!xmlNode_) return std::nullopt;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return std::nullopt;
    std::optional<std::string> result;
    // Has to stay alive across the dump: it holds the escaped namespace values in place, and the
    // tree gets its own values back when this method returns.
    TreeXMLNamespaceEscaper escaper(xmlNode_);
    // A namespace declaration is smaller than a node and has no document.
    xmlDocPtr doc = isNamespaceDeclaration() ? nullptr : xmlNode_->doc;
    if (xmlNodeDump(buffer, doc, xmlNode_, 0, 0) >= 0) {
        std::string dumped(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                           static_cast<std::size_t>(xmlBufferLength(buffer)));
        // Trims whitespace at both ends: in two spaces followed by "<a/>", first is 2 and the last
        // character is at 5, so 4 characters are kept. Output of whitespace alone becomes an empty
        // string, while a failed dump gives none.
        const auto first = dumped.find_first_not_of(" \t\r\n");
        result = first == std::string::npos ? std::string()
                                            : dumped.substr(first, dumped.find_last_not_of(" \t\r\n") - first + 1);
    }
    xmlBufferFree(buffer);
    return result;
}

std::optional<std::string> TreeXMLNode::name() {
    // A separate flag is used because an empty name is a valid result, as for a default namespace
    // declaration. A missing name is not cached and is looked up again next time.
    if (!hasCachedName_) {
        auto qualified = qualifiedName();
        if (!qualified) return std::nullopt;
        cachedName_ = std::move(*qualified);
        hasCachedName_ = true;
    }
    return cachedName_;
}

std::optional<std::string> TreeXMLNode::ownName() const {
    // A namespace declaration has a prefix but no name field, so it is turned away before name is
    // read.
    if (!xmlNode_ || isNamespaceDeclaration()) return std::nullopt;
    return stringFromXMLString(xmlNode_->name);
}

std::optional<std::string> TreeXMLNode::qualifiedName() const {
    if (!xmlNode_) return std::nullopt;
    // The name of a namespace declaration is the prefix it declares, empty for the default
    // namespace.
    if (isNamespaceDeclaration()) {
        const xmlChar* prefix = reinterpret_cast<xmlNsPtr>(xmlNode_)->prefix;
        return prefix ? text(prefix) : std::string();
    }
    const xmlNs* ns = namespaceOf(xmlNode_);
    if (ns && ns->prefix) return format("%s:%s", text(ns->prefix), xmlNode_->name ? text(xmlNode_->name) : "");
    return ownName();
}

std::optional<std::string> TreeXMLNode::localName() const {
    auto own = ownName();
    if (!own) return std::nullopt;
    // The stored name may itself contain a prefix when the node was created from a name like "a:b"
    // without being bound to a namespace, so it is split here as well.
    return localNameForName(*own);
}

std::optional<std::string> TreeXMLNode::prefix() const {
    if (!xmlNode_) return std::nullopt;
    // A namespace declaration answers an empty prefix here; the prefix it declares is its name.
    // None is returned only when there is no node.
    const xmlNs* ns = isNamespaceDeclaration() ? nullptr : namespaceOf(xmlNode_);
    if (!ns || !ns->prefix) return std::string();
    return stringFromXMLString(ns->prefix);
}

std::optional<std::string> TreeXMLNode::URI() const {
    const xmlNs* ns = xmlNode_ && !isNamespaceDeclaration() ? namespaceOf(xmlNode_) : nullptr;
    if (!ns) return std::nullopt;
    return stringFromXMLString(ns->href);
}

const TreeXMLNodes& TreeXMLNode::cachedList(TreeXMLNodes& cache, bool& built, xmlNodePtr first) {
    // The flag, not the size of the list, tells whether it was built, so a node without children
    // is not walked again.
    if (built) return cache;
    cache.reserve(countList(first));
    // The wrappers borrow their nodes, so they must not be used after the tree that holds them is
    // freed.
    for (xmlNodePtr node = first; node; node = node->next) cache.push_back(wrap(node, false));
    built = true;
    return cache;
}

const TreeXMLNodes& TreeXMLNode::children() {
    return cachedList(cachedChildren_, hasCachedChildren_, firstChildOf(xmlNode_));
}

std::size_t TreeXMLNode::childCount() const {
    // A list that is already built answers directly; otherwise the nodes are counted without
    // making wrappers for them.
    if (hasCachedChildren_) return cachedChildren_.size();
    return countList(firstChildOf(xmlNode_));
}

void TreeXMLNode::forEachChildElement(const ChildElementVisitor& visit) const {
    forEachChildElementOfNode(xmlNode_, visit);
}

void TreeXMLNode::forEachChildElementOfNode(xmlNodePtr parent, const ChildElementVisitor& visit) {
    // Shared by all children of one call, so a prefixed name handed to the visitor is overwritten
    // by the next one. A visitor that keeps names or values has to copy them.
    std::string joinedName;
    // The next sibling is read after the visitor returns, so a visitor must not free or unlink the
    // child it is given.
    for (xmlNodePtr child = firstChildOf(parent); child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !child->name) continue;
        const std::string_view name = qualifiedNameInPlace(child, joinedName);
        // Counts child nodes of every type, so "<a>x</a>" has a count of 1 for its text.
        const std::size_t count = countList(child->children);
        if (const xmlChar* content = plainContent(child)) {
            // The content is used where it lies in the tree; only the branch below needs a buffer,
            // which is freed as soon as the visitor returns.
            visit({name, view(content), count, child});
        } else if (OwnedXMLText joined{xmlNodeGetContent(child)}) {
            visit({name, view(joined.get()), count, child});
        }
    }
}

TreeXMLNodeRef TreeXMLNode::childAtIndex(std::size_t index) {
    const auto& all = children();
    // An index past the end gives null instead of failing.
    return index < all.size() ? all[index] : nullptr;
}

TreeXMLNode::Kind TreeXMLNode::kind() const {
    if (!xmlNode_) return Invalid;
    switch (xmlNode_->type) {
        case XML_DOCUMENT_NODE:
        case XML_DOCUMENT_TYPE_NODE:
        case XML_DOCUMENT_FRAG_NODE:
        case XML_HTML_DOCUMENT_NODE:
        case XML_DOCB_DOCUMENT_NODE: return Document;
        case XML_ELEMENT_NODE: return Element;
        case XML_ATTRIBUTE_NODE: return Attribute;
        case XML_NAMESPACE_DECL: return Namespace;
        case XML_PI_NODE:
        case XML_XINCLUDE_START:
        case XML_XINCLUDE_END: return ProcessingInstruction;
        case XML_COMMENT_NODE: return Comment;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: return Text;
        case XML_DTD_NODE: return DTD;
        case XML_ENTITY_REF_NODE:
        case XML_ENTITY_NODE:
        case XML_ENTITY_DECL: return EntityDeclaration;
        case XML_ATTRIBUTE_DECL: return AttributeDeclaration;
        case XML_ELEMENT_DECL: return ElementDeclaration;
        case XML_NOTATION_NODE: return NotationDeclaration;
    }
    // Reached for a type value that has no case above.
    return Invalid;
}

std::optional<TreeXMLNodes> TreeXMLNode::nodesForXPath(std::string_view xpath, ErrorRef* error) {
    return nodesForXPathNamespaces(xpath, nullptr, error);
}

std::optional<TreeXMLNodes> TreeXMLNode::nodesForXPathNamespaces(std::string_view xpath,
                                                                 const XPathNamespaces* namespaces,
                                                                 ErrorRef* error) {
    // Checked first, because a namespace declaration has no document field to read or query.
    if (!xmlNode_ || isNamespaceDeclaration()) {
        setError(error, -1, Dict::make({{kErrorKey, kInvalidNodeText}}));
        return std::nullopt;
    }
    // Declared before the context, which is freed explicitly below, so the temporary document
    // outlives everything that refers to it.
    TemporaryDocument temporary(xmlNode_);
    // Still null only when the temporary document could not be created.
    if (!xmlNode_->doc) {
        setError(error, -1, Dict::make({{kErrorKey, kInvalidNodeText}}));
        return std::nullopt;
    }
    xmlXPathContextPtr context = xmlXPathNewContext(xmlNode_->doc);
    if (!context) {
        setError(error, -1);
        return std::nullopt;
    }
    // Relative paths start at this node, while absolute ones start at the root of its document.
    context->node = xmlNode_;
    context->error = silence;
    if (namespaces) {
        // Prefixes given by the caller replace the node's own; the two sets are not mixed.
        for (const auto& [prefix, uri] : *namespaces) xmlXPathRegisterNs(context, xml(prefix), xml(uri));
    } else {
        registerOwnNamespaces(context, xmlNode_);
    }
    std::optional<TreeXMLNodes> result;
    xmlXPathObjectPtr found = xmlXPathEval(xml(std::string(xpath)), context);
    if (!found) {
        // An expression that fails to evaluate reports libxml2's own code and, if there is one,
        // its message. The failures found before evaluation use -1.
        auto info = Dict::make();
        if (context->lastError.message) info->set(kErrorKey, std::string(context->lastError.message));
        setError(error, context->lastError.code, info);
    } else {
        // An expression that yields a number, string or boolean, such as "count(a)", succeeds with
        // an empty list. No result at all is kept for errors.
        result.emplace();
        if (found->type == XPATH_NODESET && found->nodesetval) {
            for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
                // The wrapper has to refer to a node of the tree, because the result object and
                // the namespace copies in it are freed just below.
                if (xmlNodePtr node = resultNode(found->nodesetval->nodeTab[i])) result->push_back(wrap(node, false));
            }
        }
        xmlXPathFreeObject(found);
    }
    xmlXPathFreeContext(context);
    return result;
}

std::string TreeXMLNode::description() {
    // A wrapper without a node is still described, with type -1 and empty values for name and
    // text.
    const int type = xmlNode_ ? static_cast<int>(xmlNode_->type) : -1;
    const auto nodeName = name();
    const auto dumped = XMLString();
    return format("%@ %p: {type:%d name:%@ xml:\"%@\"}", className(), static_cast<const void*>(this), type,
                  nodeName ? Value(*nodeName) : Value(), dumped ? Value(*dumped) : Value());
}

// The new wrapper owns its copy, so it does not depend on the original tree; without a node the
// result is null.
TreeXMLNodeRef TreeXMLNode::copy() const { return wrap(XMLNodeCopy(), true); }

bool TreeXMLNode::isEqual(TreeXMLNode& other) {
    if (this == &other) return true;
    if (xmlNode_ && xmlNode_ == other.xmlNode_) return true;
    // A shallow comparison: values, attributes and the children themselves are not looked at, so
    // "<a>x</a>" and "<a>y</a>" are equal, both being elements named "a" with one child.
    return kind() == other.kind() && name() == other.name() && childCount() == other.childCount();
}

// The same number for every node, elements included. Nodes that isEqual treats as equal therefore
// always share a hash, at the price of hash containers having to tell entries apart by comparison
// alone.
std::size_t TreeXMLNode::hash() const { return typeid(TreeXMLNode).hash_code(); }

// The 1 asks libxml2 for a recursive copy, with attributes, namespaces and children.
xmlNodePtr TreeXMLNode::XMLNodeCopy() const { return xmlNode_ ? xmlCopyNode(xmlNode_, 1) : nullptr; }

void TreeXMLNode::releaseCachedValues() {
    // Flags and contents are reset together: a flag left set would present the emptied cache as a
    // valid, empty answer. Wrappers held elsewhere survive, as the lists only share them.
    hasCachedName_ = hasCachedChildren_ = hasCachedAttributes_ = false;
    cachedName_.clear();
    cachedChildren_.clear();
    cachedAttributes_.clear();
}

std::optional<std::string> TreeXMLNode::stringFromXMLString(const xmlChar* bytes) const {
    if (!bytes) return std::nullopt;
    const std::string_view utf8(reinterpret_cast<const char*>(bytes));
    // The type test also protects the next condition, since a namespace declaration has no doc
    // field.
    const bool cacheable = xmlNode_ && (xmlNode_->type == XML_ELEMENT_NODE || xmlNode_->type == XML_ATTRIBUTE_NODE ||
                                        xmlNode_->type == XML_TEXT_NODE);
    // Only a document whose _private field is set has a wrapper with a strings cache; for others
    // the text is simply copied.
    if (cacheable && xmlNode_->doc && xmlNode_->doc->_private) {
        return std::string(TreeXMLDocument::fromXMLDoc(xmlNode_->doc)->stringsCache().intern(utf8));
    }
    return std::string(utf8);
}

}  // namespace velora::formats::xml
