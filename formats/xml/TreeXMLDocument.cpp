/*
 * Wraps a libxml2 document as the owner of its tree: parses it from memory or builds it around a
 * copied element, hands out borrowed wrappers and writes the tree back to bytes. The constructor
 * stores this object in the document's _private field, where fromXMLDoc finds it again. Nodes cut
 * out of the tree are parked here through keepRemovedNode and freed with the document.
 */
#include "formats/xml/TreeXMLDocument.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

#include "formats/xml/TreeXMLNamespaceEscaper.h"
#include "platform/foundation/Format.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

namespace {

constexpr int kParseOptions = XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr const char* kFallbackEncoding = "UTF-8";

// Hands libxml2 the text in pieces of the size it asks for.
struct MemoryPieces {
    std::span<const std::uint8_t> rest;

    static int read(void* context, char* buffer, int length) {
        auto& pieces = *static_cast<MemoryPieces*>(context);
        // A negative length would turn into a huge size, hence the clamp. With 10 bytes left and
        // pieces of 4 the calls answer 4, 4, 2 and then 0, which libxml2 takes as the end.
        const std::size_t count = std::min(pieces.rest.size(), static_cast<std::size_t>(std::max(length, 0)));
        std::memcpy(buffer, pieces.rest.data(), count);
        pieces.rest = pieces.rest.subspan(count);
        return static_cast<int>(count);
    }
};

void replaceText(const xmlChar*& field, const std::optional<std::string>& value) {
    // xmlFreeDoc frees these fields later, so the new value has to come from libxml2's allocator
    // too.
    if (field) xmlFree(const_cast<xmlChar*>(field));
    field = value ? xmlStrdup(reinterpret_cast<const xmlChar*>(value->c_str())) : nullptr;
}

}  // namespace

TreeXMLDocument::TreeXMLDocument(xmlDocPtr doc) : xmlDoc_(doc) { addStringsCacheToDoc(); }

TreeXMLDocument::~TreeXMLDocument() {
    // Detached nodes go first: xmlFreeNode looks up the name dictionary through the node's
    // document, which must still exist.
    for (xmlNodePtr node : removedNodes_) xmlFreeNode(node);
    xmlDoc_->_private = nullptr;
    xmlFreeDoc(xmlDoc_);
}

void TreeXMLDocument::addStringsCacheToDoc() { xmlDoc_->_private = this; }

std::shared_ptr<TreeXMLDocument> TreeXMLDocument::initWithXMLString(std::string_view text, unsigned options,
                                                                    ErrorRef* error) {
    return initWithData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, options, error);
}

std::shared_ptr<TreeXMLDocument> TreeXMLDocument::initWithData(std::span<const std::uint8_t> data, unsigned,
                                                               ErrorRef* error) {
    // Read piece by piece: xmlReadMemory would first copy the whole text,
    // megabytes for a listing, into a buffer of its own.
    MemoryPieces pieces{data};
    // Text longer than an int can count fails in the same way as malformed text. The parse
    // finishes inside this call, so it may read from the local pieces, and there is nothing to
    // close.
    xmlDocPtr doc = data.size() > INT_MAX ? nullptr
                                          : xmlReadIO(&MemoryPieces::read, nullptr, &pieces, nullptr, nullptr,
                                                      kParseOptions);
    if (!doc) {
        if (error) *error = std::make_shared<Error>(TreeXMLNode::kErrorDomain, -1);
        return nullptr;
    }
    if (error) *error = nullptr;
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<TreeXMLDocument>(new TreeXMLDocument(doc));
}

std::shared_ptr<TreeXMLDocument> TreeXMLDocument::initWithRootElement(const TreeXMLElement& element) {
    xmlDocPtr doc = xmlNewDoc(nullptr);
    if (!doc) return nullptr;
    // The copy belongs to the document from here on. When there is nothing to copy, the document
    // stays without a root.
    if (xmlNodePtr root = element.XMLNodeCopy()) xmlDocSetRootElement(doc, root);
    return std::shared_ptr<TreeXMLDocument>(new TreeXMLDocument(doc));
}

TreeXMLElementRef TreeXMLDocument::rootElement() const {
    xmlNodePtr root = xmlDocGetRootElement(xmlDoc_);
    return std::static_pointer_cast<TreeXMLElement>(TreeXMLNode::nodeBorrowingXMLNode(root));
}

std::optional<Bytes> TreeXMLDocument::XMLData() const {
    // Lives until the method returns, so both dumps happen within its lifetime.
    TreeXMLNamespaceEscaper escaper(reinterpret_cast<xmlNodePtr>(xmlDoc_));
    std::optional<Bytes> data = dump(nullptr);
    // A reader learns the encoding from a declaration it can read first; in
    // an encoding that even writes "<" differently (UTF-7), nothing could
    // read it back, so such a document is written, and declared, in UTF-8.
    if (data && (data->size() < 4 || xmlDetectCharEncoding(data->data(), 4) == XML_CHAR_ENCODING_NONE)) {
        // Detection needs four bytes, so a shorter dump lands here too; one that starts with
        // "<?xm" is recognized and kept.
        data = dump(kFallbackEncoding);
    }
    return data;
}

std::optional<Bytes> TreeXMLDocument::dump(const char* encoding) const {
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(xmlDoc_, &buffer, &size, encoding);
    // libxml2 leaves the buffer null when it cannot write, for example in an encoding it does not
    // know.
    if (!buffer) return std::nullopt;
    Bytes data(buffer, buffer + size);
    xmlFree(buffer);
    return data;
}

void TreeXMLDocument::setVersion(const std::optional<std::string>& version) { replaceText(xmlDoc_->version, version); }

void TreeXMLDocument::setCharacterEncoding(const std::optional<std::string>& encoding) {
    // Changes only the name; libxml2 keeps the tree in UTF-8 and converts when the document is
    // dumped.
    replaceText(xmlDoc_->encoding, encoding);
}

std::optional<TreeXMLNodes> TreeXMLDocument::nodesForXPath(std::string_view xpath, ErrorRef* error) const {
    return nodesForXPathNamespaces(xpath, nullptr, error);
}

std::optional<TreeXMLNodes> TreeXMLDocument::nodesForXPathNamespaces(std::string_view xpath,
                                                                     const XPathNamespaces* namespaces,
                                                                     ErrorRef* error) const {
    // xmlDoc begins with the same fields as xmlNode, so it can stand as a node, and the search
    // starts from the whole document.
    auto documentNode = TreeXMLNode::nodeBorrowingXMLNode(reinterpret_cast<xmlNodePtr>(xmlDoc_));
    return documentNode->nodesForXPathNamespaces(xpath, namespaces, error);
}

std::string TreeXMLDocument::description() const {
    return format("%@ %p", "TreeXMLDocument", static_cast<const void*>(this));
}

// The node must already be unlinked and be passed only once, since the destructor frees both this
// list and the tree.
void TreeXMLDocument::keepRemovedNode(xmlNodePtr node) { removedNodes_.push_back(node); }

// Gives null for a libxml2 document whose _private was never set.
TreeXMLDocument* TreeXMLDocument::fromXMLDoc(xmlDocPtr doc) { return static_cast<TreeXMLDocument*>(doc->_private); }

}  // namespace velora::formats::xml
