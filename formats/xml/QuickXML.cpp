/*
 * Reads an XML document by cutting one private copy of it with NUL bytes, so that names, values
 * and texts are pointers into that copy. decodeData releases the earlier nodes, copies the input
 * and starts decodeBytes, which moves from "<" to "<" and treats comments, CDATA sections and tags
 * separately. readTag keeps the open element in current, links new ones beneath it and leaves the
 * inside of the tag to readAttributes. Elements and attributes come from fixed blocks whose
 * addresses stay put, and the static lookups just follow the finished links.
 */
#include "formats/xml/QuickXML.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

namespace {

constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kCDataOpen = "<![CDATA[";
constexpr std::string_view kCDataClose = "]]>";
// Must equal the array sizes of both buffer structs in the header, 100 each; a larger value would
// hand out slots past the end of a block.
constexpr std::size_t kBlockSize = 100;

// isspace is undefined for negative values, which a char above 0x7F may have, hence the cast.
bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool startsWith(const char* p, const char* end, std::string_view prefix) {
    return static_cast<std::size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// Within a NUL-terminated text.
bool startsWith(const char* p, std::string_view prefix) { return std::strncmp(p, prefix.data(), prefix.size()) == 0; }

char* findByte(char* from, char* end, char byte) {
    // Callers may pass the position after the last byte, for instance tagEnd + 1; that counts as
    // nothing found.
    if (from >= end) return nullptr;
    return static_cast<char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

char* findText(char* from, char* end, std::string_view text) {
    if (from >= end) return nullptr;
    const std::string_view haystack(from, static_cast<std::size_t>(end - from));
    const auto at = haystack.find(text);
    return at == std::string_view::npos ? nullptr : from + at;
}

// The end of the CDATA section opening at p, or none when it is not closed.
char* afterCData(char* p, char* end) {
    char* close = findText(p + kCDataOpen.size(), end, kCDataClose);
    return close ? close + kCDataClose.size() : nullptr;
}

// The first "<" from p that does not open a CDATA section; end when none.
char* nextTagPassingCData(char* p, char* end) {
    // A "<" inside a CDATA section must not end the text, so whole sections are skipped; an
    // unclosed one takes the rest of the document.
    while ((p = findByte(p, end, '<'))) {
        if (!startsWith(p, end, kCDataOpen)) return p;
        if (!(p = afterCData(p, end))) return end;
    }
    return end;
}

// Turns the CDATA section at open into plain text of the element: its content
// moves to open and the rest of the text follows it, padded with spaces that
// the trimming of the text removes. Answers where decoding continues.
char* moveCDataIntoText(char* open, char* end) {
    char* contentEnd = findText(open + kCDataOpen.size(), end, kCDataClose);
    if (!contentEnd) return nullptr;
    char* rest = contentEnd + kCDataClose.size();
    char* nextTag = nextTagPassingCData(rest, end);
    // For "<![CDATA[a<b]]>cd</x>" the content length is 3; after both moves the text reads
    // "a<bcd", followed by 12 spaces up to "</x>".
    const std::size_t contentLength = static_cast<std::size_t>(contentEnd - open) - kCDataOpen.size();
    std::memmove(open, open + kCDataOpen.size(), contentLength);
    std::memmove(open + contentLength, rest, static_cast<std::size_t>(nextTag - rest));
    const std::size_t removed = kCDataOpen.size() + kCDataClose.size();
    std::memset(nextTag - removed, ' ', removed);
    // The search starts after the moved content, so a "<" inside it is not taken for a tag, while
    // a further section in the rest is found and handled next.
    return findByte(open + contentLength, end, '<');
}

// The ">" or "<" that ends the tag opening at open, passing over CDATA.
char* findTagEnd(char* open, char* end) {
    for (char* p = open + 1; p < end; ++p) {
        if (*p == '>') return p;
        if (*p != '<') continue;
        if (!startsWith(p, end, kCDataOpen)) return p;
        if (!(p = afterCData(p, end))) return nullptr;
        // afterCData already points past the section, and the loop adds one more.
        --p;
    }
    return nullptr;
}

// Works on a text already ended by the NUL that readTag wrote over the next "<". Text of white
// space alone becomes empty, not null.
void trimText(QuickXMLElement* element) {
    if (!element->text) return;
    while (isWhite(*element->text)) ++element->text;
    char* last = element->text + std::strlen(element->text);
    while (last > element->text && isWhite(last[-1])) *--last = '\0';
}

// Deletes the CDATA markers from a NUL-terminated attribute value.
void stripCDataMarkers(char* value) {
    // The write position never overtakes the read position, so the value shrinks in place:
    // "a<![CDATA[b]]>c" becomes "abc".
    char* write = value;
    bool inSection = false;
    for (const char* read = value; *read;) {
        if (!inSection && startsWith(read, kCDataOpen)) {
            read += kCDataOpen.size();
            inSection = true;
        } else if (inSection && startsWith(read, kCDataClose)) {
            read += kCDataClose.size();
            inSection = false;
        } else {
            *write++ = *read++;
        }
    }
    *write = '\0';
}

// currentChild is the last child, so appending needs no walk along the siblings; it is set
// whenever firstChild is.
void appendChild(QuickXMLElement* parent, QuickXMLElement* child) {
    if (!parent->firstChild) {
        parent->firstChild = child;
    } else {
        parent->currentChild->nextSibling = child;
        child->previousSibling = parent->currentChild;
    }
    parent->currentChild = child;
    child->parentElement = parent;
}

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

std::unique_ptr<QuickXML> QuickXML::quickXMLWithXMLString(std::string_view text) {
    return quickXMLWithXMLData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::unique_ptr<QuickXML> QuickXML::quickXMLWithXMLData(std::span<const std::uint8_t> data) {
    auto reader = std::make_unique<QuickXML>();
    reader->decodeData(data);
    return reader;
}

std::unique_ptr<QuickXML> QuickXML::quickXMLWithXMLFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> contents{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // decodeData copies the bytes, so the local vector may go when this returns.
    return quickXMLWithXMLData(contents);
}

QuickXML::~QuickXML() { releaseBlocks(); }

// Frees the blocks from the newest back to the oldest. The root lies in the first block and goes
// with them, so it is reset too.
void QuickXML::releaseBlocks() {
    while (currentElementBuffer_) delete std::exchange(currentElementBuffer_, currentElementBuffer_->previous);
    while (currentAttributeBuffer_) delete std::exchange(currentAttributeBuffer_, currentAttributeBuffer_->previous);
    rootXMLElement_ = nullptr;
    currentElement_ = 0;
    currentAttribute_ = 0;
}

void QuickXML::decodeData(std::span<const std::uint8_t> data) {
    // bytesLength_ holds 32 bits. Refusing before anything is released leaves the earlier document
    // usable after the throw.
    if (data.size() >= INT32_MAX) throw std::length_error("XML document too large");
    // The elements of an earlier document point into the buffer replaced here.
    releaseBlocks();
    bytesLength_ = static_cast<std::int32_t>(data.size());
    // One byte more than the document for a final NUL, which ends a text running to the end of the
    // input and lets readTag look at the byte after a final ">".
    bytes_ = std::make_unique<char[]>(data.size() + 1);
    if (!data.empty()) std::memcpy(bytes_.get(), data.data(), data.size());
    bytes_[data.size()] = '\0';
    decodeBytes();
}

void QuickXML::decodeBytes() {
    QuickXMLElement* current = nullptr;
    char* q = findByte(bytes_.get(), end(), '<');
    while (q) {
        // Comments and CDATA sections may contain ">" and "<", so they are recognized before
        // readTag, which would cut them at the first one. An unclosed one ends the reading.
        if (startsWith(q, end(), kCommentOpen)) {
            char* close = findText(q + kCommentOpen.size(), end(), kCommentClose);
            q = close ? findByte(close + kCommentClose.size(), end(), '<') : nullptr;
        } else if (startsWith(q, end(), kCDataOpen)) {
            q = moveCDataIntoText(q, end());
        } else {
            q = readTag(q, current);
        }
    }
}

char* QuickXML::readTag(char* open, QuickXMLElement*& current) {
    char* tagEnd = findTagEnd(open, end());
    if (!tagEnd) return nullptr;
    const char kind = open[1];
    // Taken before the name is cut, because in "<b/>" the name scan overwrites this slash with
    // NUL.
    const bool selfClosing = tagEnd - 1 > open && tagEnd[-1] == '/';
    *open = '\0';
    *tagEnd = '\0';
    // Declarations and processing instructions are dropped, yet the NUL at open has already ended
    // the text before them.
    if (kind == '!' || kind == '?') return findByte(tagEnd + 1, end(), '<');

    if (kind == '/') {
        if (current) {
            trimText(current);
            current = current->parentElement;
            // Once a child with an end tag closes, the parent's text is given up:
            // "<a>x<b>y</b>z</a>" leaves a without text, while "<a>x<b/>z</a>" keeps "x".
            if (current) current->text = nullptr;
        }
        return findByte(tagEnd + 1, end(), '<');
    }

    QuickXMLElement* element = nextAvailableElement();
    element->name = open + 1;
    if (current) appendChild(current, element);
    char* nameEnd = open + 1;
    while (nameEnd < tagEnd && !isWhite(*nameEnd) && *nameEnd != '/') ++nameEnd;
    if (nameEnd < tagEnd) {
        *nameEnd = '\0';
        readAttributes(element, nameEnd + 1, tagEnd);
    }
    if (!selfClosing) {
        // The text starts right after the tag and gets its end when the next tag is cut, so
        // "<a></a>" has an empty text and "<a/>" has none.
        if (tagEnd[1] != '>') element->text = tagEnd + 1;
        current = element;
    }
    return findByte(tagEnd + 1, end(), '<');
}

// Walks the inside of the tag once as a state machine. For "id = 'a'" the name ends at the first
// space, BeforeValue passes over the equals sign, and the quote that opened the value must also
// close it. The slash of a self-closing tag starts a name but yields nothing, since an attribute
// is made only when its value closes.
void QuickXML::readAttributes(QuickXMLElement* element, char* from, char* tagEnd) {
    enum class State { Between, Name, BeforeValue, Value, ValueCData } state = State::Between;
    char quote = '\0';
    char* name = nullptr;
    char* value = nullptr;
    QuickXMLAttribute* previous = nullptr;
    for (char* p = from; p < tagEnd; ++p) {
        switch (state) {
            case State::Between:
                if (!isWhite(*p)) name = p, state = State::Name;
                break;
            case State::Name:
                if (isWhite(*p) || *p == '=') *p = '\0', state = State::BeforeValue;
                break;
            case State::BeforeValue:
                if (*p == '"' || *p == '\'') quote = *p, value = p + 1, state = State::Value;
                break;
            case State::Value:
                if (startsWith(p, tagEnd, kCDataOpen)) {
                    // Within a section a quote does not close the value. The step is one short of
                    // the marker because the loop adds one.
                    p += kCDataOpen.size() - 1;
                    state = State::ValueCData;
                } else if (*p == quote) {
                    *p = '\0';
                    // Needs the NUL just written over the closing quote.
                    stripCDataMarkers(value);
                    QuickXMLAttribute* attribute = nextAvailableAttribute();
                    attribute->name = name;
                    attribute->value = value;
                    (previous ? previous->next : element->firstAttribute) = attribute;
                    previous = attribute;
                    state = State::Between;
                }
                break;
            case State::ValueCData:
                if (startsWith(p, tagEnd, kCDataClose)) p += kCDataClose.size() - 1, state = State::Value;
                break;
        }
    }
}

// currentElement_ is the slot last given out: after 98 comes 99, the last one, and after 99 a new
// block begins. Older blocks never move, so pointers to their elements stay valid. The braces zero
// a new block, which gives fresh elements null links.
QuickXMLElement* QuickXML::nextAvailableElement() {
    if (currentElementBuffer_ && static_cast<std::size_t>(currentElement_) + 1 < kBlockSize) {
        return &currentElementBuffer_->elements[++currentElement_];
    }
    auto* block = new QuickXMLElementBuffer{};
    block->previous = currentElementBuffer_;
    if (currentElementBuffer_) {
        currentElementBuffer_->next = block;
    } else {
        rootXMLElement_ = &block->elements[0];
    }
    currentElementBuffer_ = block;
    currentElement_ = 0;
    return &block->elements[0];
}

QuickXMLAttribute* QuickXML::nextAvailableAttribute() {
    if (currentAttributeBuffer_ && static_cast<std::size_t>(currentAttribute_) + 1 < kBlockSize) {
        return &currentAttributeBuffer_->attributes[++currentAttribute_];
    }
    auto* block = new QuickXMLAttributeBuffer{};
    block->previous = currentAttributeBuffer_;
    if (currentAttributeBuffer_) currentAttributeBuffer_->next = block;
    currentAttributeBuffer_ = block;
    currentAttribute_ = 0;
    return &block->attributes[0];
}

std::string QuickXML::elementName(const QuickXMLElement* element) { return textOf(element ? element->name : nullptr); }

std::string QuickXML::attributeName(const QuickXMLAttribute* attribute) {
    return textOf(attribute ? attribute->name : nullptr);
}

std::string QuickXML::attributeValue(const QuickXMLAttribute* attribute) {
    return textOf(attribute ? attribute->value : nullptr);
}

std::string QuickXML::textForElement(const QuickXMLElement* element) { return textOf(element ? element->text : nullptr); }

// An absent attribute gives none, a present but empty one an empty string; of duplicates the first
// wins.
std::optional<std::string> QuickXML::valueOfAttributeNamed(std::string_view name, const QuickXMLElement* element) {
    if (!element) return std::nullopt;
    for (const QuickXMLAttribute* a = element->firstAttribute; a; a = a->next) {
        if (a->name && a->name == name) return textOf(a->value);
    }
    return std::nullopt;
}

// Looks at direct children in document order, not deeper.
QuickXMLElement* QuickXML::childElementNamed(std::string_view name, const QuickXMLElement* parent) {
    if (!parent) return nullptr;
    for (QuickXMLElement* child = parent->firstChild; child; child = child->nextSibling) {
        if (child->name && child->name == name) return child;
    }
    return nullptr;
}

// Starts after from, so feeding each result back in visits the remaining siblings of that name.
QuickXMLElement* QuickXML::nextSiblingNamed(std::string_view name, const QuickXMLElement* from) {
    if (!from) return nullptr;
    for (QuickXMLElement* sibling = from->nextSibling; sibling; sibling = sibling->nextSibling) {
        if (sibling->name && sibling->name == name) return sibling;
    }
    return nullptr;
}

}  // namespace velora::formats::xml
