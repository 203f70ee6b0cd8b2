/*
 * Builds the HTTP requests of the three feedback calls and turns their replies into dictionary
 * entries plus an int status. createXmlRequest and parseXml pick the creator or parser by type
 * number and log the exchange. The save call posts an XML body and reads a JSON array, while the
 * other two put their fields in the address through queryRequest and read XML replies, whose
 * status comes from statusOfCode. Nothing is remembered between a request and its reply, so the
 * caller has to hand parseXml the type it gave to createXmlRequest.
 */
#include "CloudClient/int/business/FeedBack.h"

#include "CloudClient/int/business/ServiceLog.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "formats/xml/TreeXMLDocument.h"
#include "formats/xml/TreeXMLElement.h"
#include "formats/xml/ZXml.h"
#include "formats/json/StdJsonParser.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/net/HTTPHeaderNames.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kNoDocumentLog = "Create Xml Doc Failed";
// Besides what never stands in an address: what would end or split a value.
constexpr const char* kQueryDelimiters = "%&=+?#/;:@,$[]";

// Header name and dictionary key, in an order that matters: createFeedBackSaveXmlRequest stops
// adding at the first key without a value. With only the product version missing, "ssic" and
// "tolvanId" go out, but "actionType" and the content type don't.
constexpr std::pair<const char*, const char*> kSaveHeaders[] = {
    {"ssic", FeedBack::kTokenKey},
    {"tolvanId", FeedBack::kTolvanIDKey},
    {"productVesion", FeedBack::kProductVersionKey},
    {"actionType", FeedBack::kActionTypeKey},
};

Value textOrNil(const OptionalText& text) { return text ? Value(*text) : Value(); }

// The text of the first element of that name in the document, if any.
std::optional<std::string> firstText(const TreeXMLDocument& document, const std::string& name) {
    // The leading "//" finds the element at any depth, so callers need not know the nesting of the
    // reply. The name becomes part of the expression as it is; the callers pass literals.
    auto nodes = document.nodesForXPath("//" + name, nullptr);
    if (!nodes || nodes->empty()) return std::nullopt;
    return nodes->front()->stringValue();
}

void storeFirstText(const TreeXMLDocument& document, const std::string& name, const DictRef& output,
                    const std::string& key) {
    // An absent element sets nothing. For a code this means that statusOfCode finds no value and
    // returns -1, provided the caller's dictionary held none before.
    if (auto text = firstText(document, name)) output->set(key, *text);
}

// Null both for a reply without text and for one that doesn't parse; the two XML parsers return -1
// on it before they touch the output.
std::shared_ptr<TreeXMLDocument> replyDocument(const OptionalText& xml) {
    auto document = xml ? TreeXMLDocument::initWithXMLString(*xml, 0, nullptr) : nullptr;
    if (!document) ZZLOG_ERROR(kNoDocumentLog);
    return document;
}

}  // namespace

// The range is wider than the types served: 10500 is accepted here, yet gets a null request from
// createXmlRequest and -1 from parseXml.
bool FeedBack::canHandleReq(int type) { return type >= kFirstAcceptedType && type <= kLastAcceptedType; }

std::shared_ptr<HttpParam> FeedBack::createXmlRequest(const DictRef& dict, int type) {
    std::shared_ptr<HttpParam> param;
    if (type == CloudRequestFeedBackSave) param = createFeedBackSaveXmlRequest(dict);
    if (type == CloudRequestFeedBack) param = createFeedBackRequest(dict);
    if (type == CloudRequestFeedBackFileUpload) param = createFeedBackFileUploadRequest(dict);
    ZZLOG_VERBOSE("%@", ServiceLog::request(dict, param));
    return param;
}

int FeedBack::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    // Logged ahead of the parsing, so the dictionary shown is the one the caller passed in, not
    // the result.
    ZZLOG_VERBOSE("%@", ServiceLog::response(xml, output));
    if (type == CloudRequestFeedBackSave) return parseFeedBackSaveXml(xml, output);
    if (type == CloudRequestFeedBack) return parseFeedBack(xml, output);
    if (type == CloudRequestFeedBackFileUpload) return parseFeedBackFileUpload(xml, output);
    return -1;
}

std::shared_ptr<HttpParam> FeedBack::createFeedBackSaveXmlRequest(const DictRef& dict) {
    auto param = std::make_shared<HttpParam>();
    param->setType(CloudRequestFeedBackSave);
    param->setStrMethod("POST");
    param->setStrUrl(std::string(kSupportSiteUrl) + kSavePath);
    // The list ends at its first missing value: no token, no header at all.
    auto headers = Dict::make();
    // Once false it stays false, so a later key that does have a value is not sent either.
    bool complete = true;
    for (const auto& [header, key] : kSaveHeaders) {
        const Value value = dict ? dict->get(key) : Value();
        complete = complete && !value.isNil();
        if (complete) headers->set(header, value.stringValue());
    }
    if (complete) headers->set(HTTPHeaderNames::kContentType, HttpParam::kTextXml);
    param->setDictHead(headers);

    ZXml xml;
    xml.addNodeHead("feedback");
    xml.addNodeHead("title");
    xml.addNodeFeedBackTile(dict ? dict->get(kTitleKey) : Value());
    xml.addNodeEnd("title");
    xml.addNodeHead("content");
    xml.addNodeFeedBackContent(dict ? dict->get(kContentKey) : Value());
    xml.addNodeEnd("content");
    xml.addNodeEnd("feedback");
    param->setStrBody(xml.getXml());
    return param;
}

std::shared_ptr<HttpParam> FeedBack::createFeedBackRequest(const DictRef& dict) {
    // Query field name on the left, dictionary key on the right; the fields appear in the address
    // in this order.
    static const QueryFields fields{
        {"Product", "RequestFeedBackProduct"},   {"clientType", "RequestFeedBackClientType"},
        {"clientVersion", "RequestFeedBackClientVersion"}, {"Device", "RequestFeedBackDevice"},
        {"Os", "RequestFeedBackOS"},              {"Browser", "RequestFeedBackBrowser"},
        {"Title", kTitleKey},                     {"Content", kContentKey},
    };
    return queryRequest(CloudRequestFeedBack, Config::getInstance().strFeedBackUrl().value_or("(null)"), fields,
                        dict, kTokenKey);
}

std::shared_ptr<HttpParam> FeedBack::createFeedBackFileUploadRequest(const DictRef& dict) {
    static const QueryFields fields{
        {"product", "product"},   {"tokenType", "tokenType"},   {"fileName", "fileName"},
        {"fileSize", "fileSize"}, {"uploadType", "uploadType"},
    };
    const std::string base = Config::getInstance().strFeedBackUploadUrl().value_or("(null)");
    // The slash is added here, so the configured address is expected to end without one.
    return queryRequest(CloudRequestFeedBackFileUpload, base + "/" + kUploadPath, fields, dict, kUploadTokenKey);
}

// Expects an array with the code first and an optional description second. For example, ["1","ok"]
// stores both texts and returns 0, while ["5"] stores the code alone and returns -1.
int FeedBack::parseFeedBackSaveXml(const OptionalText& json, const DictRef& output) {
    const Value result = StdJsonParser().objectWithString(textOrNil(json));
    if (result.isNil()) return -1;
    const ArrayRef array = result.array();
    // Valid JSON that is not an array gives 0 and leaves the output as it was.
    if (!array) return 0;
    // The code must be a JSON string: [1] without quotes fails here, with nothing stored.
    if (array->empty() || !array->at(0).isString()) return -1;
    const std::string code = array->at(0).string();
    output->set(kCodeKey, code);
    // This code gets the fixed text of the class even when the server sends a description of its
    // own; the other codes pass on the server's second element, if there is one.
    if (code == kTooShortCode) {
        output->set(kDescriptionKey, kTooShortDescription);
    } else if (array->size() > 1) {
        output->set(kDescriptionKey, array->at(1));
    }
    return code == kSavedCode ? 0 : -1;
}

int FeedBack::parseFeedBack(const OptionalText& xml, const DictRef& output) {
    auto document = replyDocument(xml);
    if (!document) return -1;
    storeFirstText(*document, "code", output, kCodeKey);
    storeFirstText(*document, "msg", output, kDescriptionKey);
    // Reads back the code stored two lines up, so the key has to be the same in both places.
    return statusOfCode(output, kCodeKey);
}

int FeedBack::parseFeedBackFileUpload(const OptionalText& xml, const DictRef& output) {
    auto document = replyDocument(xml);
    if (!document) return -1;
    // This reply keeps the server's own names as keys, unlike parseFeedBack, which is why
    // statusOfCode takes the key as a parameter.
    storeFirstText(*document, "code", output, "code");
    storeFirstText(*document, "msg", output, "msg");
    // The parentheses make [1] pick the first result of the whole document; without them it would
    // pick the first one under each parent. A reply without a result still returns the status of
    // its code.
    if (auto results = document->rootElement()->nodesForXPath("(//result)[1]", nullptr); results && !results->empty()) {
        // The cast holds because a name test in XPath selects elements only.
        auto result = std::static_pointer_cast<TreeXMLElement>(results->front());
        for (const char* name : {"url", "fileId", "taskId"}) {
            auto found = result->elementsForName(name);
            if (!found.empty()) {
                if (auto text = found.front()->stringValue()) output->set(name, *text);
            }
        }
    }
    return statusOfCode(output, "code");
}

std::shared_ptr<HttpParam> FeedBack::queryRequest(int type, const std::string& url, const QueryFields& fields,
                                                  const DictRef& dict, const char* tokenKey) {
    auto param = std::make_shared<HttpParam>();
    param->setType(type);
    param->setStrMethod("POST");
    // Has to come before the token is added, since the header dictionary is read back and copied
    // below.
    param->makeDefaultHead();
    // The two halves are escaped apart. Values in the query are escaped with kQueryDelimiters, but
    // the address is not, as its own slashes and colon must stay.
    param->setStrUrl(PercentEscapes::escape(url) + "?" + query(fields, dict));
    const Value token = dict ? dict->get(tokenKey) : Value();
    if (!token.isNil()) {
        // The token goes into a copy, so the dictionary that makeDefaultHead set is left unchanged
        // for whoever else may hold it.
        auto headers = param->dictHead()->deepCopy();
        headers->set(kTokenHeader, token.stringValue());
        param->setDictHead(headers);
    }
    return param;
}

std::string FeedBack::query(const QueryFields& fields, const DictRef& dict) {
    std::string text;
    for (const auto& [name, key] : fields) {
        if (!text.empty()) text += "&";
        const Value value = dict ? dict->get(key) : Value();
        // A field without a value is sent as "(null)" instead of being dropped, so the query has
        // the same fields for each call of a type. The value "a&b" for fileName gives
        // fileName=a%26b.
        text += std::string(name) + "=" + PercentEscapes::escape(value.isNil() ? "(null)" : value.stringValue(), {},
                                                                 kQueryDelimiters);
    }
    return text;
}

// "0" gives 0 and "2110" gives 2110, while a missing or empty code, or one such as "E5", gives -1.
int FeedBack::statusOfCode(const DictRef& output, const char* codeKey) {
    const Value code = output->get(codeKey);
    if (!code.isString() || code.string().empty()) return -1;
    const std::string& text = code.string();
    // Checked before the conversion, so that a text made of letters cannot come back as 0, which
    // callers take for success.
    const bool numeric = text.find_first_not_of("-0123456789") == std::string::npos;
    return numeric ? code.intValue() : -1;
}

}  // namespace velora::cloud
