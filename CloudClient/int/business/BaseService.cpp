/*
 * Turns service requests into HTTP records, and replies into a status number with texts in a
 * dictionary, for the handlers built on it. Going out, the address is put together and a POST
 * record is filled in; its body is left to the caller. Coming in, a reply takes one of two paths:
 * parseRootelement builds a document and checks its root, while parseStreaming hands the text to a
 * reading given by the caller. On both, 0 means success and -1 stands for input that is absent.
 * The remaining methods copy the texts of elements into dictionaries and lists, and keep nothing
 * between calls.
 */
#include "CloudClient/int/business/BaseService.h"

#include <algorithm>

#include "CloudClient/int/business/LegibleReplyText.h"
#include "CloudClient/int/business/ReplyElements.h"
#include "CloudClient/int/business/ReplyFileText.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "formats/xml/TreeXMLElement.h"
#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kNoServerLog = "BaseService::createHttpParam():can't get the oseSever address.";
constexpr const char* kNullInputLog = "BaseService::parseRootelement():strXml or dict is null.";
constexpr const char* kInputLog = "BaseService::parseRootelement():input para = %@";
constexpr const char* kDocumentFailedLog = "BaseService::parseRootelement():create document for xml faild,error[%d].";
constexpr const char* kNoListDataLog = "BaseService::parseNodeListToDict():can't find the any data in list.";
constexpr const char* kNoArrayLog = "BaseService::parseNodeToDictList():can't find the array.";
constexpr const char* kUtf8 = "UTF-8";
// The document model's code for text that is not well-formed XML.
constexpr int kNotXmlCode = -1;

// The text itself when it is legible as it stands, else `copy` made so.
const std::string& legible(const std::string& text, std::string& copy) {
    // The result refers either to the caller's text or to the caller's copy, so both must outlive
    // its use. That is why callers declare copy as a local before the call. Text that needs no
    // rewriting is not copied.
    if (!LegibleReplyText::needsRewriting(text)) return text;
    LegibleReplyText rewriting;
    rewriting.append(text, copy);
    rewriting.finish(copy);
    return copy;
}

// A null node counts as empty. Text is a child node too, so an element holding just a word is not
// empty, while one with nothing between its tags is. The log line is written here, so callers need
// none.
bool hasNoChildren(xmlNodePtr entry) {
    if (entry && entry->children) return false;
    ZZLOG_INFO(kNoListDataLog);
    return true;
}

DictRef entryTexts(xmlNodePtr entry) {
    return hasNoChildren(entry) ? nullptr : ReplyElements::childTextsOfNode(entry);
}

// A child of two or more child nodes gives the texts of its own children.
DictRef entryTextsRecursively(xmlNodePtr entry) {
    if (hasNoChildren(entry)) return nullptr;
    auto dict = Dict::make();
    TreeXMLNode::forEachChildElementOfNode(entry, [&dict](const TreeXMLNode::ChildElement& child) {
        // Goes one level down, not to any depth. In an entry with a = 1 and b holding c = 2 and d
        // = 3, a is stored as the text 1 and b as a dictionary of c and d. If b held one child
        // node, it would be stored as text.
        if (child.childCount >= 2) {
            dict->set(std::string(child.name), ReplyElements::childTextsOfNode(child.node));
        } else {
            dict->set(std::string(child.name), Value(child.text));
        }
    });
    return dict;
}

}  // namespace

std::shared_ptr<HttpParam> BaseService::createHttpParamWithType(int type, const std::string& urlSuffix,
                                                                const DictRef& dict) {
    const OptionalText server = Config::getInstance().strOseServer();
    if (!server) ZZLOG_INFO(kNoServerLog);
    // Address and suffix are joined as they stand, so any slash between them must come from one of
    // the two. Without a server address a record is still returned, with no URL in it; a non-null
    // result is no proof of an address.
    return createHttpParam(server ? OptionalText(format("%@%@", *server, urlSuffix)) : std::nullopt, type, dict);
}

std::shared_ptr<HttpParam> BaseService::createHttpParamWithUrl(const std::string& url, int type,
                                                               const DictRef& dict) {
    return createHttpParam(url, type, dict);
}

std::shared_ptr<HttpParam> BaseService::createHttpParam(const OptionalText& url, int type, const DictRef& dict) {
    auto param = std::make_shared<HttpParam>();
    param->makeDefaultHead();
    param->setType(type);
    // The dictionary may be null here, and without the key the record keeps the time-out it was
    // made with.
    if (dict && dict->contains(kTimeoutKey)) param->setTimeout(dict->get(kTimeoutKey).intValue());
    param->setStrMethod(kPost);
    param->setStrUrl(url);
    return param;
}

int BaseService::parseRootelement(const OptionalText& xml, std::shared_ptr<TreeXMLDocument>& document,
                                  const DictRef& dict) {
    // On this early return the caller's document is left as it was, unlike in parseDocument, which
    // clears it.
    if (!canParse(xml, dict)) return -1;
    std::string copy;
    const int parsed = parseDocumentText(legible(*xml, copy), document);
    if (parsed != 0) {
        ZZLOG_ERROR(kDocumentFailedLog, parsed);
        return parsed;
    }
    // From here on the status is the server's own code, so a non-zero result can come with a
    // filled document.
    return checkXmlResult(document->rootElement(), dict);
}

int BaseService::parseStreaming(const OptionalText& xml, const DictRef& dict, const StreamReading& read) {
    if (!canParse(xml, dict)) return -1;
    std::string copy;
    // The optional keeps two outcomes apart: a value, even a non-zero one, is the status of a
    // reply that could be read and is passed on unchanged, while no value means the text was not
    // well-formed.
    if (const std::optional<int> status = read(legible(*xml, copy), dict)) return *status;
    ZZLOG_ERROR(kDocumentFailedLog, kNotXmlCode);
    return kNotXmlCode;
}

int BaseService::parseStreaming(const SpooledReply& xml, const DictRef& dict, const FileReading& read) {
    if (!dict) {
        ZZLOG_ERROR(kNullInputLog);
        return -1;
    }
    ZZLOG_INFO(kInputLog, xml.description());
    // The reader is a local, so the reading must not keep a reference to it after returning. The
    // log line above gets the reply's description, not its text.
    ReplyFileText text(xml.path(), xml.charset());
    if (const std::optional<int> status = read(text, dict)) return *status;
    ZZLOG_ERROR(kDocumentFailedLog, kNotXmlCode);
    return kNotXmlCode;
}

bool BaseService::canParse(const OptionalText& xml, const DictRef& dict) {
    if (!xml || !dict) {
        ZZLOG_ERROR(kNullInputLog);
        return false;
    }
    // The body goes to the log through LogMask, not as it came; keep that step when changing this
    // line.
    ZZLOG_INFO(kInputLog, LogMask::body(xml));
    return true;
}

// Takes the text as it stands: the legible step and the logging of parseRootelement are not part
// of this call, and the result code is not looked at.
int BaseService::parseDocument(const OptionalText& xml, std::shared_ptr<TreeXMLDocument>& document) {
    if (xml) return parseDocumentText(*xml, document);
    document = nullptr;
    return -1;
}

int BaseService::parseDocumentText(std::string_view text, std::shared_ptr<TreeXMLDocument>& document) {
    ErrorRef error;
    document = TreeXMLDocument::initWithXMLString(text, 0, &error);
    if (document) return 0;
    // Success is judged by the document, not by the error; -1 stands in when the model fails
    // without giving an error object.
    return error ? static_cast<int>(error->code()) : -1;
}

int BaseService::readResultCode(const TreeXMLElementRef& root, const DictRef& dict) {
    auto attribute = root ? root->attributeForName(kResultCodeKey) : nullptr;
    auto text = attribute ? attribute->stringValue() : std::nullopt;
    if (!text) return -1;
    // Stored before it is parsed, so a code of "abc" is kept in the dictionary while the method
    // returns -1. Without the attribute nothing is stored. A -1 sent by the server looks the same
    // to the caller as a missing code.
    dict->set(kResultCodeKey, *text);
    return DecimalNumber::parse<int>(*text).value_or(-1);
}

int BaseService::checkXmlResult(const TreeXMLElementRef& root, const DictRef& dict) {
    const int code = readResultCode(root, dict);
    // Success needs no description, and a null root, already -1 by now, has no children to ask for
    // one.
    if (code == 0 || !root) return code;
    auto descs = root->elementsForName(kDescKey);
    if (!descs.empty()) {
        // With several descriptions the last one counts; if it has no text, the key is not set.
        if (auto desc = descs.back()->stringValue()) dict->set(kDescKey, *desc);
    }
    return code;
}

void BaseService::parseElementStringValue(const TreeXMLElementRef& element, const DictRef& dict) {
    dict->merge(*ReplyElements::childTexts(element));
}

void BaseService::parseElementStringValueWithName(const TreeXMLElementRef& element, const std::string& name,
                                                  const DictRef& dict) {
    // The last element of the name wins, whereas firstChild takes the first. When there is none,
    // the dictionary is left alone, so a value set earlier under that name stays.
    auto named = element->elementsForName(name);
    if (named.empty()) return;
    if (auto text = named.back()->stringValue()) dict->set(name, *text);
}

DictRef BaseService::parseNodeListToDict(const TreeXMLElementRef& element) {
    return entryTexts(element->XMLNode());
}

DictRef BaseService::parseNodeListToDictRecursively(const TreeXMLElementRef& element) {
    return entryTextsRecursively(element->XMLNode());
}

ArrayRef BaseService::parseNodeToDictList(const TreeXMLElementRef& element, const std::string& subnodeName) {
    return dictList(element, subnodeName, entryTexts);
}

ArrayRef BaseService::parseNodeToDictListRecursively(const TreeXMLElementRef& element,
                                                     const std::string& subnodeName) {
    return dictList(element, subnodeName, entryTextsRecursively);
}

// Entries are read in place: a list of many records makes no wrapper per record.
ArrayRef BaseService::dictList(const TreeXMLElementRef& element, const std::string& subnodeName,
                               DictRef (*convert)(xmlNodePtr)) {
    // Has three outcomes: null when no element has the name, an empty list when all that have it
    // are empty, and otherwise the converted entries. Of three entries with an empty second one,
    // two come back, so an index in the list is not the position in the reply.
    auto list = std::make_shared<Array>();
    bool found = false;
    element->forEachElementNamed(subnodeName, [&](xmlNodePtr entry) {
        found = true;
        if (auto dict = convert(entry)) list->push(dict);
    });
    if (!found) {
        ZZLOG_INFO(kNoArrayLog);
        return nullptr;
    }
    return list;
}

std::string BaseService::bodyText(const Value& value) {
    return value.isNil() ? std::string() : value.stringValue();
}

TreeXMLElementRef BaseService::firstChild(const TreeXMLElementRef& element, const std::string& name) {
    auto named = element->elementsForName(name);
    return named.empty() ? nullptr : named.front();
}

std::string BaseService::serialize(const TreeXMLElementRef& root) {
    auto document = TreeXMLDocument::initWithRootElement(*root);
    // Has to come before XMLData, which writes the document out with the encoding set at that
    // moment.
    document->setCharacterEncoding(kUtf8);
    auto data = document->XMLData();
    return data ? std::string(data->begin(), data->end()) : std::string();
}

}  // namespace velora::cloud
