#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

struct QuickXMLAttribute {
    char* name;
    char* value;
    QuickXMLAttribute* next;
};

struct QuickXMLElement {
    char* name;
    char* text;
    QuickXMLAttribute* firstAttribute;
    QuickXMLElement* parentElement;
    QuickXMLElement* firstChild;
    QuickXMLElement* currentChild;
    QuickXMLElement* nextSibling;
    QuickXMLElement* previousSibling;
};

struct QuickXMLElementBuffer {
    std::array<QuickXMLElement, 100> elements;
    QuickXMLElementBuffer* next;
    QuickXMLElementBuffer* previous;
};

struct QuickXMLAttributeBuffer {
    std::array<QuickXMLAttribute, 100> attributes;
    QuickXMLAttributeBuffer* next;
    QuickXMLAttributeBuffer* previous;
};

// A small read-only XML reader: copies the document into one buffer and cuts
// it in place into elements, attributes and texts. It checks no end-tag names
// and replaces no references; it never reads past its buffer, and a document
// that ends early keeps the elements read so far. Every pointer it hands out
// lives as long as the reader. One thread at a time.
class QuickXML {
public:
    static std::unique_ptr<QuickXML> quickXMLWithXMLString(std::string_view text);
    static std::unique_ptr<QuickXML> quickXMLWithXMLData(std::span<const std::uint8_t> data);
    // Reads the whole file; an unreadable file gives an empty document.
    static std::unique_ptr<QuickXML> quickXMLWithXMLFile(const std::string& path);

    QuickXML() = default;
    ~QuickXML();
    QuickXML(const QuickXML&) = delete;
    QuickXML& operator=(const QuickXML&) = delete;

    // Reads a new document in place of the one read so far: every element,
    // attribute and text handed out before dies here.
    void decodeData(std::span<const std::uint8_t> data);

    // None when the document holds no element.
    QuickXMLElement* rootXMLElement() const { return rootXMLElement_; }

    // Names compare byte for byte. The searches answer none for no element.
    static std::string elementName(const QuickXMLElement* element);
    static std::string attributeName(const QuickXMLAttribute* attribute);
    static std::string attributeValue(const QuickXMLAttribute* attribute);
    static std::string textForElement(const QuickXMLElement* element);
    static std::optional<std::string> valueOfAttributeNamed(std::string_view name, const QuickXMLElement* element);
    static QuickXMLElement* childElementNamed(std::string_view name, const QuickXMLElement* parent);
    static QuickXMLElement* nextSiblingNamed(std::string_view name, const QuickXMLElement* from);

private:
    QuickXMLElement* rootXMLElement_ = nullptr;
    QuickXMLElementBuffer* currentElementBuffer_ = nullptr;
    QuickXMLAttributeBuffer* currentAttributeBuffer_ = nullptr;
    std::int32_t currentElement_ = 0;
    std::int32_t currentAttribute_ = 0;
    std::unique_ptr<char[]> bytes_;
    std::int32_t bytesLength_ = 0;

    void releaseBlocks();
    void decodeBytes();
    char* readTag(char* open, QuickXMLElement*& current);
    void readAttributes(QuickXMLElement* element, char* from, char* tagEnd);
    QuickXMLElement* nextAvailableElement();
    QuickXMLAttribute* nextAvailableAttribute();
    char* end() const { return bytes_.get() + bytesLength_; }
};

}  // namespace velora::formats::xml
