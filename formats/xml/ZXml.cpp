/*
 * Appends tags, attributes and text to one growing string, with no check that calls match up. An
 * opening tag with attributes takes several calls in order: addNodeHeadWithAtti leaves it open,
 * addAttr adds to it, and one of the two complete calls closes it before any content. Values reach
 * the string through appendEscaped or appendCData, which both get their text from formattedText.
 */
#include "formats/xml/ZXml.h"

#include "platform/foundation/Format.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

namespace {

constexpr std::string_view kCDataSectionStart = "<![CDATA[";
constexpr std::string_view kCDataSectionEnd = "]]>";
// Ends one section between "]]" and ">" and opens the next.
constexpr std::string_view kCDataSplit = "]]]]><![CDATA[>";

std::string formattedText(const Value& value) { return value.isNil() ? std::string() : format("%@", value); }

}  // namespace

ZXml::ZXml() { xml_.reserve(kInitialCapacity); }

void ZXml::addNodeHead(const Value& name) { xml_ += format("<%@>", name); }

void ZXml::addNodeHeadWithAtti(const Value& name) { xml_ += format("<%@", name); }

void ZXml::addAttr(const Value& name, const Value& value) {
    xml_ += format(" %@=\"", name);
    // Formatted before the call, so a missing value is written as "(null)"; passed on directly, it
    // would append nothing.
    appendEscaped(format("%@", value));
    xml_ += '"';
}

void ZXml::completeNodeHeadWithAtti() { xml_ += '>'; }

void ZXml::completeEmptyNodeHeadWithAtti() { xml_ += "/>"; }

void ZXml::addNodeEnd(const Value& name) { xml_ += format("</%@>", name); }

void ZXml::addNodeValue(const Value& text) { appendEscaped(text); }

void ZXml::addNode(const Value& name, const Value& value) {
    addNodeHead(name);
    appendEscaped(value);
    addNodeEnd(name);
}

void ZXml::addEmptyNode(const Value& name) { xml_ += format("<%@/>", name); }

void ZXml::addNodeWithQuotText(const Value& name, const Value& value) {
    // A missing value gets no quotation marks, just the empty tag pair.
    if (value.isNil()) return addNode(name, value);
    addNodeHead(name);
    xml_ += '"';
    appendEscaped(value);
    xml_ += '"';
    addNodeEnd(name);
}

void ZXml::addCDataNode(const Value& name, const Value& value) {
    if (name.isNil()) return;
    addNodeHead(name);
    appendCData(value);
    addNodeEnd(name);
}

void ZXml::addCDataNodeValue(const Value& text) { appendCData(text); }

void ZXml::addNodeFeedBackTile(const Value& text) { appendCData(text); }

void ZXml::addNodeFeedBackContent(const Value& text) { appendCData(text); }

void ZXml::appendEscaped(const Value& text) {
    // Reads the source text once and writes elsewhere, so the ampersand of an entity is not
    // escaped again: a<b becomes a&lt;b.
    for (char c : formattedText(text)) {
        switch (c) {
            case '&': xml_ += "&amp;"; break;
            case '<': xml_ += "&lt;"; break;
            case '>': xml_ += "&gt;"; break;
            case '"': xml_ += "&quot;"; break;
            case '\'': xml_ += "&apos;"; break;
            default: xml_ += c;
        }
    }
}

void ZXml::appendCData(const Value& text) {
    const std::string content = formattedText(text);
    xml_ += kCDataSectionStart;
    std::size_t start = 0;
    for (auto end = content.find(kCDataSectionEnd); end != std::string::npos;
         end = content.find(kCDataSectionEnd, start)) {
        xml_.append(content, start, end - start);
        xml_ += kCDataSplit;
        // The split already wrote the terminator's three characters, so the search resumes after
        // them: "a]]>b" gives <![CDATA[a]]]]><![CDATA[>b]]>.
        start = end + kCDataSectionEnd.size();
    }
    // The rest after the last split, or the whole text if there was none; a missing text leaves an
    // empty section.
    xml_.append(content, start);
    xml_ += kCDataSectionEnd;
}

}  // namespace velora::formats::xml
