/*
 * Builds reply XML by joining strings from the inside out: a caller makes the inner elements first
 * and hands them on as ready-made XML. Texts and attribute values go through escaped() on the way
 * in, while names and inner XML are written as they come. The start tags come from openedTag(),
 * which tagged() and empty() each close in their own way, and the other element builders end in
 * tagged().
 */
#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kResultCode = "resultCode";
constexpr const char* kDesc = "desc";
constexpr const char* kLength = "length";

// "<name a="v" ..." without the end of the start tag.
std::string openedTag(std::string_view name, const XmlReply::Fields& attributes) {
    std::string tag = "<" + std::string(name);
    for (const auto& [attribute, value] : attributes) tag += " " + attribute + "=\"" + XmlReply::escaped(value) + "\"";
    return tag;
}

}  // namespace

std::string XmlReply::result(int code, std::string_view innerXml) {
    return tagged(kRootName, {{kResultCode, std::to_string(code)}}, innerXml);
}

std::string XmlReply::failure(int code, std::string_view description) {
    return result(code, element(kDesc, description));
}

std::string XmlReply::failureDescribedTwice(int code, std::string_view description) {
    // Takes the description raw: the attribute and the element each escape their own copy, so text
    // escaped beforehand would come out escaped twice.
    return tagged(kRootName, {{kResultCode, std::to_string(code)}, {kDesc, std::string(description)}},
                  element(kDesc, description));
}

std::string XmlReply::element(std::string_view name, std::string_view text) { return tagged(name, {}, escaped(text)); }

std::string XmlReply::tagged(std::string_view name, const Fields& attributes, std::string_view innerXml) {
    return openedTag(name, attributes) + ">" + std::string(innerXml) + "</" + std::string(name) + ">";
}

std::string XmlReply::empty(std::string_view name, const Fields& attributes) {
    return openedTag(name, attributes) + "/>";
}

std::string XmlReply::record(std::string_view name, const Fields& fields, std::string_view moreXml) {
    std::string inner;
    for (const auto& [field, text] : fields) inner += element(field, text);
    inner += moreXml;
    return tagged(name, {}, inner);
}

std::string XmlReply::list(std::string_view name, const std::vector<std::string>& entriesXml) {
    std::string entries;
    for (const auto& entry : entriesXml) entries += entry;
    // Counts entries, not bytes. An empty vector still gives a start and an end tag, with
    // length="0".
    return tagged(name, {{kLength, std::to_string(entriesXml.size())}}, entries);
}

std::string XmlReply::escaped(std::string_view text) {
    std::string written;
    written.reserve(text.size());
    // One pass over the input, so the "&" of a reference just written is not escaped again: "a<b"
    // becomes "a&lt;b". Input that already holds "&lt;" becomes "&amp;lt;".
    for (char c : text) {
        switch (c) {
        case '&': written += "&amp;"; break;
        case '<': written += "&lt;"; break;
        case '>': written += "&gt;"; break;
        case '"': written += "&quot;"; break;
        case '\'': written += "&apos;"; break;
        default: written += c;
        }
    }
    return written;
}

}  // namespace velora::testserver
