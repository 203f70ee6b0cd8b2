/*
 * Streams a folder page through libxml2's reader and gathers what it needs in members before
 * anything reaches the caller's dictionary. readAll drives the loop, and readElement sends each
 * element to a handler chosen by its depth. A handler either steps into the element or skips its
 * whole subtree, so a handler for a deeper level runs only beneath an element that the level above
 * accepted. finish copies the members out once the end of the text is reached without an error.
 */
#include "CloudClient/int/business/FolderPageReader.h"

#include <climits>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/business/ReplyElements.h"
#include "formats/xml/TreeXMLElement.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// The document model's: blank text dropped, CDATA read as text, no recovery.
constexpr int kParseOptions = XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr std::string_view kResult = "getDiskResult";
constexpr std::string_view kCatalogList = "catalogList";
constexpr std::string_view kContentList = "contentList";
constexpr const char* kParentCatalogID = "parentCatalogID";
constexpr const char* kNodeCount = "nodeCount";
constexpr int kStepError = -1;

// The values match libxml2's depth count, which starts at 0 for the root. A catalogInfo entry sits
// at 3: root, getDiskResult, catalogList, catalogInfo.
enum Depth { kRootDepth, kRootChildDepth, kResultChildDepth, kListChildDepth };

TreeXMLNodeRef borrowed(xmlNodePtr node) { return TreeXMLNode::nodeBorrowingXMLNode(node); }

}  // namespace

FolderPageReader::~FolderPageReader() {
    if (reader_) xmlFreeTextReader(reader_);
}

std::optional<int> FolderPageReader::read(std::string_view text, const DictRef& output) {
    // A second reading is refused because the members still hold the first one. The size check
    // guards the cast to int below.
    if (reader_ || text.size() > INT_MAX) return std::nullopt;
    // libxml2's document parser takes a NUL byte for the end of the text,
    // its reader for an error: the reply means what it meant to the tree.
    text = text.substr(0, text.find('\0'));
    reader_ = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kParseOptions);
    return readAll(output);
}

std::optional<int> FolderPageReader::read(ReplyFileText& text, const DictRef& output) {
    if (reader_ || !text.isReadable()) return std::nullopt;
    // Without a close callback, freeing the reader in the destructor does not touch `text`, which
    // may be gone by then.
    reader_ = xmlReaderForIO(&ReplyFileText::read, nullptr, &text, nullptr, nullptr, kParseOptions);
    return readAll(output);
}

std::optional<int> FolderPageReader::readAll(const DictRef& output) {
    if (!reader_) return std::nullopt;
    int step = xmlTextReaderRead(reader_);
    while (step == 1) {
        // Element handlers move the reader on themselves and return the result of that step;
        // reading once more here would lose a node.
        step = xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT ? readElement() : xmlTextReaderRead(reader_);
    }
    // An error in the last line of the text discards the entries already gathered, too.
    if (step != 0 || !sawRoot_) return std::nullopt;
    return finish(output);
}

int FolderPageReader::readElement() {
    const auto* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader_));
    const std::string_view qualifiedName = name ? name : "";
    switch (xmlTextReaderDepth(reader_)) {
        case kRootDepth: return readRoot();
        case kRootChildDepth: return readRootChild(qualifiedName);
        case kResultChildDepth: return readResultChild(qualifiedName);
        case kListChildDepth: return readListChild(qualifiedName);
        default: return xmlTextReaderNext(reader_);
    }
}

int FolderPageReader::readRoot() {
    sawRoot_ = true;
    // The start tag is whole here: the root's attributes can be read.
    auto root = std::static_pointer_cast<TreeXMLElement>(borrowed(xmlTextReaderCurrentNode(reader_)));
    resultCode_ = BaseService::readResultCode(root, rootTexts_);
    // Read goes down to the root's children, where Next would jump past them all.
    return xmlTextReaderRead(reader_);
}

int FolderPageReader::readRootChild(std::string_view name) {
    if (name == kResult) {
        startResult();
        return xmlTextReaderRead(reader_);
    }
    if (name == BaseService::kDescKey) {
        // Expand builds this one subtree inside the reader, which reuses it on the next step; the
        // text is therefore copied out before moving on.
        xmlNodePtr desc = xmlTextReaderExpand(reader_);
        if (!desc) return kStepError;
        desc_ = borrowed(desc)->stringValue();
    }
    return xmlTextReaderNext(reader_);
}

int FolderPageReader::readResultChild(std::string_view name) {
    if (name == kCatalogList || name == kContentList) {
        // Remembers which list the entries at the next depth belong to. A second list of the same
        // name in one result replaces the first.
        list_ = name == kCatalogList ? List::Catalogs : List::Contents;
        (list_ == List::Catalogs ? catalogs_ : contents_) = Array::make();
        return xmlTextReaderRead(reader_);
    }
    if (name == kParentCatalogID || name == kNodeCount) {
        xmlNodePtr field = xmlTextReaderExpand(reader_);
        if (!field) return kStepError;
        (name == kParentCatalogID ? parentCatalogID_ : nodeCount_) = borrowed(field)->stringValue();
    }
    return xmlTextReaderNext(reader_);
}

int FolderPageReader::readListChild(std::string_view name) {
    const std::string_view entryName = list_ == List::Catalogs ? "catalogInfo" : "contentInfo";
    if (name == entryName) {
        xmlNodePtr entry = xmlTextReaderExpand(reader_);
        if (!entry) return kStepError;
        (list_ == List::Catalogs ? catalogs_ : contents_)->push(ReplyElements::childTextsOfNode(entry));
    }
    return xmlTextReaderNext(reader_);
}

// list_ can stay as it is, because entries are reached only after a list element has set it.
void FolderPageReader::startResult() {
    hasResult_ = true;
    parentCatalogID_.reset();
    nodeCount_.reset();
    catalogs_.reset();
    contents_.reset();
}

int FolderPageReader::finish(const DictRef& output) {
    // The root's texts are handed over for failures as well, ahead of the status check.
    output->merge(*rootTexts_);
    if (resultCode_ != 0) {
        if (desc_) output->set(BaseService::kDescKey, *desc_);
        return resultCode_;
    }
    if (!hasResult_) return -1;
    if (parentCatalogID_) output->set(kParentCatalogID, *parentCatalogID_);
    if (nodeCount_) output->set(kNodeCount, *nodeCount_);
    // An empty list leaves its key out, just as a missing one does.
    if (catalogs_ && !catalogs_->empty()) output->set(std::string(kCatalogList), catalogs_);
    if (contents_ && !contents_->empty()) output->set(std::string(kContentList), contents_);
    return 0;
}

}  // namespace velora::cloud
