/*
 * Builds reply documents on top of ZXml. The constructor writes the declaration and the root's
 * opening tag, the chained calls append elements, and finish closes the root and returns the text.
 * Each open or openList needs its own close from the caller, since nesting is not checked here.
 * The static methods return complete replies in one call.
 */
#include "testserver/ReplyXml.h"

namespace {
// The question marks are part of the text because it is written through addNodeHead like an
// element name; it gets no matching addNodeEnd.
constexpr const char* kDeclaration = "?xml version=\"1.0\" encoding=\"UTF-8\"?";
constexpr const char* kResultCode = "resultCode";
constexpr const char* kDesc = "desc";
constexpr const char* kLength = "length";
}  // namespace

ReplyXml::ReplyXml(int resultCode) {
    xml_.addNodeHead(kDeclaration);
    xml_.addNodeHeadWithAtti(kRootName);
    xml_.addAttr(kResultCode, resultCode);
    xml_.completeNodeHeadWithAtti();
}

std::string ReplyXml::failure(int resultCode, const std::string& desc) {
    // Uses a writer of its own, since the constructor has already completed the root's opening tag
    // and "desc" could no longer be added as an attribute.
    ZXml xml;
    xml.addNodeHead(kDeclaration);
    xml.addNodeHeadWithAtti(kRootName);
    xml.addAttr(kResultCode, resultCode);
    xml.addAttr(kDesc, desc);
    xml.completeNodeHeadWithAtti();
    xml.addNode(kDesc, desc);
    xml.addNodeEnd(kRootName);
    return xml.getXml();
}

std::string ReplyXml::refused(int resultCode) {
    return failure(resultCode, "request refused: " + std::to_string(resultCode));
}

std::string ReplyXml::outcome(int resultCode) { return resultCode == 0 ? ReplyXml().finish() : refused(resultCode); }

ReplyXml& ReplyXml::open(const std::string& name) {
    xml_.addNodeHead(name);
    return *this;
}

ReplyXml& ReplyXml::openList(const std::string& name, std::size_t length) {
    xml_.addNodeHeadWithAtti(name);
    xml_.addAttr(kLength, static_cast<unsigned long>(length));
    xml_.completeNodeHeadWithAtti();
    return *this;
}

ReplyXml& ReplyXml::close(const std::string& name) {
    xml_.addNodeEnd(name);
    return *this;
}

ReplyXml& ReplyXml::add(const std::string& name, const std::string& value) {
    xml_.addNode(name, value);
    return *this;
}

ReplyXml& ReplyXml::addList(const std::string& name, const std::string& itemName,
                           const std::vector<std::string>& values) {
    // The length comes from the values themselves, so it always matches the items written; no
    // values give a list of length 0.
    openList(name, values.size());
    for (const auto& value : values) add(itemName, value);
    return close(name);
}

std::string ReplyXml::finish() {
    // Adds the root's end tag on each call, so a second call would spoil the document.
    xml_.addNodeEnd(kRootName);
    return xml_.getXml();
}
