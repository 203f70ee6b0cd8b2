/*
 * Searches an element's children and attributes by name or namespace, and changes its namespaces,
 * children and attributes. libxml2 binds a node to an xmlNs record by pointer, so after an
 * addition fixUpNamespacesForNode walks the affected subtree, binds names that still carry their
 * prefix and folds repeated declarations into the one in scope. A name whose URI has no
 * declaration is sought in a placeholder form that the same walk can resolve later. Methods that
 * change the element call releaseCachedValues before they touch the tree, and removed nodes pass
 * to the document or to their wrapper for freeing.
 */
#include "formats/xml/TreeXMLElement.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstring>

#include "formats/xml/TreeXMLDocument.h"
#include "platform/foundation/Format.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

namespace {

// Stands for a name whose URI has no declaration in scope: "urn:a" and "b" give "{urn:a}:b".
// fixQualifiedNamesForNode takes this form apart again, so the two must agree.
constexpr const char* kUriPlaceholderFormat = "{%@}:%@";
constexpr int kElementParseOptions = XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const xmlChar* xmlChars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

std::string placeholderName(std::string_view uri, std::string_view localName) {
    return format(kUriPlaceholderFormat, uri, TreeXMLNode::localNameForName(localName));
}

// Compares with the qualified name in place: a search makes no name strings.
bool hasQualifiedName(xmlNodePtr node, std::string_view name) {
    // A node without a prefix is compared by its stored name, which may itself hold a colon while
    // no declaration has been found for it.
    if (!node->ns || !node->ns->prefix) return node->name && name == reinterpret_cast<const char*>(node->name);
    const std::string_view prefix(reinterpret_cast<const char*>(node->ns->prefix));
    const std::string_view own(node->name ? reinterpret_cast<const char*>(node->name) : "");
    // The sizes are compared first, which keeps the index in range: prefix "d" and name "href"
    // need 1 + 1 + 4 = 6 characters, as "d:href" has.
    return name.size() == prefix.size() + 1 + own.size() && name.starts_with(prefix) && name[prefix.size()] == ':' &&
           name.ends_with(own);
}

bool isElementOrAttribute(xmlNodePtr node) {
    // xmlAttr has the same fields as xmlNode up to ns, so a cast attribute may be read that far;
    // nsDef and properties belong to elements.
    return node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
}

// Nodes of the subtree bound to a declaration that is going away are bound to
// the declaration of the same URI now in scope, or to none.
void rebindNamespaces(xmlNodePtr node, const std::vector<xmlNsPtr>& leaving) {
    if (!isElementOrAttribute(node)) return;
    if (node->ns && std::find(leaving.begin(), leaving.end(), node->ns) != leaving.end()) {
        // An attribute carries no declarations, so the search starts at its element.
        xmlNodePtr scope = node->type == XML_ATTRIBUTE_NODE ? node->parent : node;
        // Reads the URI out of the leaving declaration, which therefore has to stay allocated
        // until this walk is done.
        xmlSetNs(node, xmlSearchNsByHref(scope->doc, scope, node->ns->href));
    }
    if (node->type != XML_ELEMENT_NODE) return;
    for (xmlNodePtr child = node->children; child; child = child->next) rebindNamespaces(child, leaving);
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        rebindNamespaces(reinterpret_cast<xmlNodePtr>(attribute), leaving);
    }
}

}  // namespace

TreeXMLElementRef TreeXMLElement::initWithXMLString(std::string_view text, ErrorRef* error) {
    // Text after a zero byte is ignored; without one, find gives npos and min picks the whole
    // size.
    const std::string_view untilZero = text.substr(0, std::min(text.size(), text.find('\0')));
    xmlDocPtr doc = xmlReadMemory(untilZero.data(), static_cast<int>(untilZero.size()), nullptr, nullptr,
                                  kElementParseOptions);
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    // The deep copy belongs to no document, so it survives the release of the parsed one below.
    xmlNodePtr copy = root ? xmlCopyNode(root, 1) : nullptr;
    if (doc) xmlFreeDoc(doc);
    if (!copy) {
        if (error) *error = std::make_shared<Error>(kErrorDomain, -1);
        return nullptr;
    }
    return std::static_pointer_cast<TreeXMLElement>(nodeConsumingXMLNode(copy));
}

TreeXMLNodes TreeXMLElement::namespaces() const {
    TreeXMLNodes result;
    if (!xmlNode_) return result;
    for (xmlNsPtr ns = xmlNode_->nsDef; ns; ns = ns->next) {
        // The list holds this element's own declarations, not inherited ones, and leaves out the
        // built-in xml prefix.
        if (ns->prefix && std::strcmp(reinterpret_cast<const char*>(ns->prefix), "xml") == 0) continue;
        result.push_back(nodeBorrowingXMLNode(reinterpret_cast<xmlNodePtr>(ns)));
    }
    return result;
}

void TreeXMLElement::declareNamespace(const TreeXMLNode& ns) {
    xmlNodePtr declaration = ns.XMLNode();
    // xmlNs and xmlNode both keep type as their second field, so it can be tested before the cast
    // back.
    if (!declaration || declaration->type != XML_NAMESPACE_DECL) return;
    auto* source = reinterpret_cast<xmlNsPtr>(declaration);
    // xmlNewNs copies both strings and refuses a prefix this element already declares, so the
    // first of two equal prefixes stays.
    xmlNewNs(xmlNode_, source->href, source->prefix);
}

void TreeXMLElement::setNamespaces(const TreeXMLNodes& namespaces) {
    if (!xmlNode_) return;
    releaseCachedValues();
    // Detached first, so that old prefixes do not block new ones and lookups no longer find them.
    // The old records are freed only after declareNamespace has read the given wrappers, which may
    // borrow them, and after rebindNamespaces has moved the nodes off them.
    xmlNsPtr old = std::exchange(xmlNode_->nsDef, nullptr);
    std::vector<xmlNsPtr> leaving;
    for (xmlNsPtr ns = old; ns; ns = ns->next) leaving.push_back(ns);
    for (const auto& ns : namespaces) {
        if (ns) declareNamespace(*ns);
    }
    rebindNamespaces(xmlNode_, leaving);
    if (old) xmlFreeNsList(old);
    fixUpNamespacesForNode(xmlNode_, xmlNode_);
}

void TreeXMLElement::addNamespace(const TreeXMLNode& ns) {
    if (!xmlNode_) return;
    releaseCachedValues();
    declareNamespace(ns);
    // With p newly declared, an unbound "p:x" in the subtree becomes "x" bound to that namespace.
    fixUpNamespacesForNode(xmlNode_, xmlNode_);
}

void TreeXMLElement::addChild(const TreeXMLNode& child) {
    if (child.kind() == Attribute) return addAttribute(child);
    if (!xmlNode_ || child.kind() == Namespace) return;
    releaseCachedValues();
    xmlNodePtr copy = child.XMLNodeCopy();
    if (!copy) return;
    // xmlAddChild may merge a text into the neighbouring text node and free the copy, so only the
    // returned node may be used afterwards.
    xmlNodePtr added = xmlAddChild(xmlNode_, copy);
    if (!added) {
        // On failure the copy still belongs to this method.
        xmlFreeNode(copy);
        return;
    }
    fixUpNamespacesForNode(added, xmlNode_);
}

void TreeXMLElement::removeChild(const TreeXMLNodeRef& child) {
    if (!xmlNode_ || !child || !child->XMLNode() || child->kind() == Namespace) return;
    releaseCachedValues();
    xmlNodePtr node = child->XMLNode();
    xmlUnlinkNode(node);
    // A wrapper that already frees its node stays the owner; a second one would free it twice.
    if (!child->shouldFreeXMLNode()) keepRemovedNode(node, *child);
}

// Other wrappers may still point into the removed subtree: a document keeps it
// until it goes; a tree without document hands it to the child's wrapper.
void TreeXMLElement::keepRemovedNode(xmlNodePtr node, TreeXMLNode& wrapper) {
    if (node->doc && node->doc->_private) {
        TreeXMLDocument::fromXMLDoc(node->doc)->keepRemovedNode(node);
    } else {
        wrapper.setShouldFreeXMLNode(true);
    }
}

std::vector<TreeXMLElementRef> TreeXMLElement::elementsForName(std::string_view name) {
    if (!xmlNode_) return {};
    if (auto prefix = prefixForName(name)) {
        if (xmlNsPtr ns = xmlSearchNs(xmlNode_->doc, xmlNode_, xmlChars(*prefix))) {
            // A prefix in scope is replaced by its URI, and matching goes on by namespace and
            // local name. With no prefix, or one that resolves to nothing, names are compared as
            // written.
            return elementsForLocalNameURI(localNameForName(name), reinterpret_cast<const char*>(ns->href));
        }
    }
    std::vector<TreeXMLElementRef> found;
    for (const auto& child : children()) {
        if (child->kind() == Element && hasQualifiedName(child->XMLNode(), name)) {
            found.push_back(std::static_pointer_cast<TreeXMLElement>(child));
        }
    }
    return found;
}

// Walks the raw nodes without making wrappers unless the prefix resolves. There the next sibling
// is read after visit returns, so visit must not unlink or free the node it is given.
void TreeXMLElement::forEachElementNamed(std::string_view name, const std::function<void(xmlNodePtr)>& visit) {
    if (!xmlNode_) return;
    const auto prefix = prefixForName(name);
    if (prefix && xmlSearchNs(xmlNode_->doc, xmlNode_, xmlChars(*prefix))) {
        for (const auto& element : elementsForName(name)) visit(element->XMLNode());
        return;
    }
    for (xmlNodePtr child = xmlNode_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && hasQualifiedName(child, name)) visit(child);
    }
}

std::vector<TreeXMLElementRef> TreeXMLElement::elementsForLocalNameURI(std::string_view localName,
                                                                       std::string_view uri) {
    if (!xmlNode_ || children().empty()) return {};
    const std::string href(uri);
    xmlNsPtr expectedNs = xmlSearchNsByHref(xmlNode_->doc, xmlNode_, xmlChars(href));
    // Without a declaration the children sought are unbound ones, so a null expectedNs goes
    // together with the placeholder name.
    std::string expectedName = expectedNs ? std::string(localName) : placeholderName(uri, localName);
    std::vector<TreeXMLElementRef> found;
    for (const auto& child : children()) {
        xmlNodePtr node = child->XMLNode();
        if (node->type != XML_ELEMENT_NODE) continue;
        if (node->nsDef) {
            xmlNsPtr declared = xmlSearchNsByHref(node->doc, node, xmlChars(href));
            if (declared != expectedNs) {
                expectedNs = declared;
                expectedName = declared ? std::string(localName) : placeholderName(uri, localName);
            }
        }
        // Namespaces are compared by pointer, not by the text of their URI.
        if (node->ns == expectedNs && xmlStrEqual(node->name, xmlChars(expectedName))) {
            found.push_back(std::static_pointer_cast<TreeXMLElement>(child));
        }
    }
    return found;
}

const TreeXMLNodes& TreeXMLElement::attributes() {
    xmlNodePtr first = xmlNode_ ? reinterpret_cast<xmlNodePtr>(xmlNode_->properties) : nullptr;
    return cachedList(cachedAttributes_, hasCachedAttributes_, first);
}

void TreeXMLElement::addAttribute(const TreeXMLNode& attribute) {
    if (!xmlNode_) return;
    releaseCachedValues();
    xmlNodePtr source = attribute.XMLNode();
    if (!source || source->type != XML_ATTRIBUTE_NODE) return;
    xmlNsPtr sourceNs = source->ns;
    const bool exists = sourceNs ? xmlHasNsProp(xmlNode_, source->name, sourceNs->href) != nullptr
                                 : xmlHasProp(xmlNode_, source->name) != nullptr;
    // An attribute already present keeps its value.
    if (exists) return;
    xmlNsPtr ns = nullptr;
    if (sourceNs) {
        // The source's xmlNs belongs to its own tree, so a declaration of the same URI is looked
        // up here or else made on this element.
        ns = xmlSearchNsByHref(xmlNode_->doc, xmlNode_, sourceNs->href);
        if (!ns) ns = xmlNewNs(xmlNode_, sourceNs->href, sourceNs->prefix);
    }
    xmlChar* content = xmlNodeGetContent(source);
    xmlAttrPtr created = xmlNewNsProp(xmlNode_, ns, source->name, content);
    // xmlNodeGetContent allocates its result, and xmlNewNsProp keeps a copy of its own.
    xmlFree(content);
    if (created) fixUpNamespacesForNode(reinterpret_cast<xmlNodePtr>(created), xmlNode_);
}

// Matches by node pointer within the attributes() list, so a lookup by name yields the same
// wrapper object as the list.
TreeXMLNodeRef TreeXMLElement::attributeForXMLNode(xmlAttrPtr attribute) {
    for (const auto& wrapper : attributes()) {
        if (wrapper->XMLNode() == reinterpret_cast<xmlNodePtr>(attribute)) return wrapper;
    }
    return nullptr;
}

TreeXMLNodeRef TreeXMLElement::attributeForName(std::string_view name) {
    if (!xmlNode_) return nullptr;
    const std::string whole(name);
    // xmlHasProp compares stored names and ignores namespaces: "href" also finds a bound "x:href",
    // and a still unbound "x:href" is found whole. Failing that, the prefix is resolved to its
    // URI.
    xmlAttrPtr found = xmlHasProp(xmlNode_, xmlChars(whole));
    if (!found) {
        if (auto prefix = prefixForName(name)) {
            xmlNsPtr ns = xmlSearchNs(xmlNode_->doc, xmlNode_, xmlChars(*prefix));
            found = xmlHasNsProp(xmlNode_, xmlChars(localNameForName(name)), ns ? ns->href : nullptr);
        } else {
            found = xmlHasNsProp(xmlNode_, xmlChars(whole), nullptr);
        }
    }
    return found ? attributeForXMLNode(found) : nullptr;
}

TreeXMLNodeRef TreeXMLElement::attributeForLocalNameURI(std::string_view localName, std::string_view uri) {
    if (!xmlNode_) return nullptr;
    xmlAttrPtr found = xmlHasNsProp(xmlNode_, xmlChars(std::string(localName)), xmlChars(std::string(uri)));
    // An attribute whose URI found no declaration may still be stored under the placeholder name.
    if (!found) found = xmlHasProp(xmlNode_, xmlChars(placeholderName(uri, localName)));
    return found ? attributeForXMLNode(found) : nullptr;
}

std::optional<std::string> TreeXMLElement::resolvePrefixForNamespaceURI(std::string_view uri) const {
    if (!xmlNode_) return std::nullopt;
    xmlNsPtr ns = xmlSearchNsByHref(xmlNode_->doc, xmlNode_, xmlChars(std::string(uri)));
    if (!ns) return std::nullopt;
    // An empty string means the default namespace, unlike none, which means that no declaration is
    // in scope.
    return ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "";
}

void TreeXMLElement::deleteNamespacePtr(xmlNsPtr ns, xmlNodePtr node) {
    // link is the address of the pointer that leads to the current record, so the first and later
    // records are unlinked alike. Nodes still bound to ns are for the caller to rebind.
    for (xmlNsPtr* link = &node->nsDef; *link; link = &(*link)->next) {
        if (*link != ns) continue;
        *link = ns->next;
        ns->next = nullptr;
        xmlFreeNs(ns);
        return;
    }
}

void TreeXMLElement::fixQualifiedNamesForNode(xmlNodePtr node, xmlNodePtr graftPoint) {
    if (node->ns) return;
    const std::string_view name(reinterpret_cast<const char*>(node->name));
    // The last colon counts, because the URI in "{urn:a}:b" has its own: the prefix is "{urn:a}"
    // and the local name "b". A name that ends in a colon has no local part and is left alone.
    const auto colon = name.rfind(':');
    if (colon != std::string_view::npos && colon + 1 == name.size()) return;
    std::optional<std::string> prefix;
    if (colon != std::string_view::npos && colon > 0) prefix = std::string(name.substr(0, colon));
    // A copy, because name is a view of node->name, which xmlNodeSetName replaces.
    const std::string localName(colon == std::string_view::npos ? name : name.substr(colon + 1));

    xmlNsPtr found = nullptr;
    if (prefix && prefix->size() > 2 && prefix->front() == '{' && prefix->back() == '}') {
        // Drops the braces, so "{urn:a}" is looked up as "urn:a"; the size test above keeps out
        // "{}".
        found = xmlSearchNsByHref(graftPoint->doc, graftPoint, xmlChars(prefix->substr(1, prefix->size() - 2)));
    }
    if (!found) found = xmlSearchNs(graftPoint->doc, graftPoint, prefix ? xmlChars(*prefix) : nullptr);
    // The name stays whole, so a later declaration can still resolve it.
    if (!found) return;
    xmlSetNs(node, found);
    xmlNodeSetName(node, xmlChars(localName));
}

void TreeXMLElement::fixDuplicateNamespacesForNode(xmlNodePtr node, xmlNodePtr graftPoint,
                                                   NamespaceSubstitutionMap& substitutions) {
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlNsPtr ns = node->nsDef; ns;) {
            // Saved now, because deleteNamespacePtr may free ns.
            xmlNsPtr next = ns->next;
            xmlNsPtr inScope = xmlSearchNsByHref(graftPoint->doc, graftPoint, ns->href);
            // When node is the graft point itself, the search can return ns, which must stay.
            // Equal prefixes are required so that rebound nodes are still written with the same
            // prefix.
            if (inScope && inScope != ns && xmlStrEqual(inScope->prefix, ns->prefix)) {
                // Kept for descendants still bound to the record freed next; the key is only
                // compared, never followed.
                substitutions[ns] = inScope;
                deleteNamespacePtr(ns, node);
            }
            ns = next;
        }
    }
    if (auto mapped = substitutions.find(node->ns); node->ns && mapped != substitutions.end()) {
        xmlSetNs(node, mapped->second);
    }
}

// Handles a node before its children and attributes, so that substitutions recorded at an element
// are known throughout its subtree. Lookups start at graftPoint at every depth.
void TreeXMLElement::fixUpNamespacesForNode(xmlNodePtr node, xmlNodePtr graftPoint,
                                            NamespaceSubstitutionMap& substitutions) {
    if (!isElementOrAttribute(node)) return;
    fixQualifiedNamesForNode(node, graftPoint);
    fixDuplicateNamespacesForNode(node, graftPoint, substitutions);
    if (node->type != XML_ELEMENT_NODE) return;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        fixUpNamespacesForNode(child, graftPoint, substitutions);
    }
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        fixUpNamespacesForNode(reinterpret_cast<xmlNodePtr>(attribute), graftPoint, substitutions);
    }
}

void TreeXMLElement::fixUpNamespacesForNode(xmlNodePtr node, xmlNodePtr graftPoint) {
    // A fresh map for each walk: its keys are addresses of freed records, which later declarations
    // may reuse.
    NamespaceSubstitutionMap substitutions;
    fixUpNamespacesForNode(node, graftPoint, substitutions);
}

}  // namespace velora::formats::xml
