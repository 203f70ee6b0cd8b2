// QuickXML on any bytes, read twice by one reader; every element, attribute
// and text is read.
#include <cstdint>

#include "formats/xml/QuickXML.h"

using namespace velora::formats::xml;

namespace {

// The loop follows siblings and the recursion follows children, so the call stack grows with
// nesting depth and not with the number of siblings. A null element, from a missing root or a
// leaf, ends the walk at once.
void readAll(const QuickXMLElement* element) {
    for (; element; element = element->nextSibling) {
        QuickXML::elementName(element);
        QuickXML::textForElement(element);
        for (const QuickXMLAttribute* attribute = element->firstAttribute; attribute; attribute = attribute->next) {
            QuickXML::valueOfAttributeNamed(QuickXML::attributeName(attribute), element);
            QuickXML::attributeValue(attribute);
        }
        QuickXML::childElementNamed("resultCode", element);
        readAll(element->firstChild);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuickXML reader;
    // The second round decodes the same bytes into a reader already used once.
    for (int round = 0; round < 2; ++round) {
        reader.decodeData({data, size});
        readAll(reader.rootXMLElement());
    }
    return 0;
}
