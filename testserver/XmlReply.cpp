#include "testserver/XmlReply.h"

#include "formats/xml/ZXml.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kResultCode = "resultCode";
constexpr const char* kDesc = "desc";
constexpr const char* kLength = "length";

std::string concatenated(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& piece : pieces) text += piece;
    return text;
}

}  // namespace

std::string XmlReply::result(int code, std::string_view innerXml) {
    ZXml xml;
    xml.addNodeHeadWithAtti(kRootName);
    xml.addAttr(kResultCode, code);
    xml.completeNodeHeadWithAtti();
    return xml.getXml() + std::string(innerXml) + "</" + kRootName + ">";
}

std::string XmlReply::failure(int code, std::string_view description) {
    return result(code, element(kDesc, description));
}

std::string XmlReply::failureDescribedTwice(int code, std::string_view description) {
    ZXml xml;
    xml.addNodeHeadWithAtti(kRootName);
    xml.addAttr(kResultCode, code);
    xml.addAttr(kDesc, std::string(description));
    xml.completeNodeHeadWithAtti();
    return xml.getXml() + element(kDesc, description) + "</" + kRootName + ">";
}

std::string XmlReply::element(std::string_view name, std::string_view text) {
    ZXml xml;
    xml.addNode(name, text);
    return xml.getXml();
}

std::string XmlReply::record(std::string_view name, const Fields& fields, std::string_view moreXml) {
    std::string inner;
    for (const auto& [field, text] : fields) inner += element(field, text);
    inner += moreXml;
    return "<" + std::string(name) + ">" + inner + "</" + std::string(name) + ">";
}

std::string XmlReply::list(std::string_view name, const std::vector<std::string>& entriesXml) {
    ZXml xml;
    xml.addNodeHeadWithAtti(name);
    xml.addAttr(kLength, entriesXml.size());
    xml.completeNodeHeadWithAtti();
    return xml.getXml() + concatenated(entriesXml) + "</" + std::string(name) + ">";
}

}  // namespace velora::testserver
