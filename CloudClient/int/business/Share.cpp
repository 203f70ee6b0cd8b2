/*
 * Turns share requests into XML bodies and their replies into dictionary entries, both driven by
 * one table. A row names the type, the root element, the way the address is formed, the fields in
 * writing order and the member function that reads the reply. createXmlRequest finds the row and
 * hands it to build and body; parseXml finds it again and hands its reader to read, which parses
 * the text first. A new request of the same shape needs a row and, for a new form of reply, a
 * reader.
 */
#include "CloudClient/int/business/Share.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CloudClient/int/business/ServiceLog.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "formats/xml/TreeXMLElement.h"
#include "formats/xml/ZXml.h"
#include "platform/foundation/Array.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kNoContainerLog = "Share: the reply has no [%@].";
constexpr const char* kDeclaration = "?xml version='1.0' encoding='UTF-8' ?";
constexpr const char* kStandaloneDeclaration = "?xml version='1.0' encoding='UTF-8' standalone='no' ?";
constexpr const char* kArrayLengthAttribute = "length";
constexpr const char* kArrayName = "array";

// Follows the Linux link to the running program and drops the file name, so /opt/app/bin/client
// gives /opt/app/bin. If the link cannot be read, the result is empty and nothing is thrown.
std::string programDirectory() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

// Copies the text under the element's own name. When the name occurs twice, the last one wins;
// when it is absent or has no text, the output key is left untouched.
void storeLastText(const TreeXMLElementRef& element, const char* name, const DictRef& output) {
    auto found = element->elementsForName(name);
    if (found.empty()) return;
    if (auto text = found.back()->stringValue()) output->set(name, *text);
}

TreeXMLElementRef lastChild(const TreeXMLElementRef& element, const char* name) {
    auto found = element->elementsForName(name);
    return found.empty() ? nullptr : found.back();
}

}  // namespace

// One element under the request's root: plain (the value between its tags),
// or a counted list of text entries or of records, left out when the list is
// absent from the request.
struct Share::Field {
    enum class Kind { Plain, List, Records };
    Kind kind;
    const char* element;
    const char* entry = nullptr;
    // Set where the key in the request dictionary differs from the element name. Plain fields are
    // looked up by element and do not consult it.
    const char* inputKey = nullptr;
    std::vector<const char*> recordFields = {};

    const char* key() const { return inputKey ? inputKey : element; }
};

struct Share::Request {
    int type;
    const char* root;
    // The base address joined by the handler itself, with the plain
    // declaration; or the base service's address, with "standalone='no'".
    bool joinsAddress;
    std::vector<Field> fields;
    Reader reader;
};

// Returns a pointer into a static table that is built on the first call, so it stays valid and the
// caller does not own it. Null means that the type has no row, as for 12000 and 12900.
const Share::Request* Share::requestOf(int type) {
    using K = Field::Kind;
    // Field order is element order in the body. The nullptr in the Records rows fills inputKey, so
    // that the braces after it reach recordFields. Both lists of 12014 are written as array
    // elements, so each names its own input key; without that both would be looked up under array.
    static const std::vector<Request> requests{
        {CloudRequestGetUnreadShareSum, "getUnreadShareSum", true, {{K::Plain, "ownerMSISDN"}}, &Share::readInt},
        {CloudRequestGetUnreadCollabSum, "getUnreadCollabSum", true, {{K::Plain, "ownerMSISDN"}}, &Share::readInt},
        {CloudRequestAddContentCatalogShare,
         "addContentCatalogShare",
         false,
         {{K::Plain, "donatorMSISDN"},
          {K::List, "contentIDList", "contentID"},
          {K::List, "catalogIDList", "catalogID"},
          {K::Records, "shareRightList", "shareRight", nullptr, {"doneeMSISDN", "canDownload", "canComment"}},
          {K::Plain, "needNote"},
          {K::Plain, "sender"}},
         &Share::readNothing},
        {CloudRequestSetShareStatus,
         "setShareStatus",
         true,
         {{K::Plain, "doneeMSISDN"},
          {K::Plain, "donatorMSISDN"},
          {K::Plain, "contentID"},
          {K::Plain, "catalogID"},
          {K::Plain, "readFlag"}},
         &Share::readNothing},
        {CloudRequestCancelShareToUser,
         "cancelShareToUser",
         false,
         {{K::Plain, "donatorMSISDN"},
          {K::List, "doneeMSISDN", "item"},
          {K::List, "contentID", "item"},
          {K::List, "catalogID", "item"}},
         &Share::readNothing},
        {CloudRequestGetShareToOther,
         "getShareToOther",
         true,
         {{K::Plain, "MSISDN"},
          {K::Plain, "catalogSortType"},
          {K::Plain, "contentSortType"},
          {K::Plain, "sortDirection"},
          {K::Plain, "startNumber"},
          {K::Plain, "endNumber"},
          {K::Plain, "onlyCtnOrCtlg"},
          {K::Plain, "doneeMSISDN"}},
         &Share::readShareItemSet},
        {CloudRequestDeleteShare,
         "deleteShare",
         false,
         {{K::Plain, "doneeMSISDN"}, {K::List, "contentIDList", "contentID"}, {K::List, "catalogIDList", "catalogID"}},
         &Share::readNothing},
        {CloudRequestModShare,
         "modShare",
         false,
         {{K::Plain, "MSISDN"},
          {K::Records, "shareList", "shareIdx", nullptr, {"shareType", "MSISDN", "type", "ID"}},
          {K::Records, "modShare", "modShare", nullptr, {"canDnld", "canCmnt"}}},
         &Share::readNothing},
        {CloudRequestGetShareToMeByTime,
         "getShareToMeByTime",
         true,
         {{K::Plain, "ownerMSISDN"},
          {K::Plain, "catalogSortType"},
          {K::Plain, "contentSortType"},
          {K::Plain, "sortDirection"},
          {K::Plain, "startNumber"},
          {K::Plain, "endNumber"},
          {K::Plain, "time"},
          {K::Plain, "type"},
          {K::Plain, "suffix"},
          {K::Plain, "isUnread"}},
         &Share::readShareToMe},
        {CloudRequestGetShareToMeByUser,
         "getShareToMeByUser",
         true,
         {{K::Plain, "ownerMSISDN"},
          {K::Plain, "donatorMSISDN"},
          {K::Plain, "sortType"},
          {K::Plain, "sortDirection"},
          {K::Plain, "startNumber"},
          {K::Plain, "endNumber"},
          {K::Plain, "onlyCtnOrCtlg"}},
         &Share::readShareToMe},
        {CloudRequestGetShareToMeUserList,
         "getShareToMeUserList",
         true,
         {{K::Plain, "ownerMSISDN"}, {K::Plain, "onlyCtnOrCtlg"}},
         &Share::readDonatorList},
        {CloudRequestCancelShare,
         "cancelShare",
         false,
         {{K::Plain, "account"}, {K::List, "contentIDList", "item"}, {K::List, "catalogIDList", "item"}},
         &Share::readNothing},
        {CloudRequestGetShareToOtherUserList,
         "getShareToOtherUserList",
         false,
         {{K::Plain, "account"}},
         &Share::readTextArray},
        {CloudRequestGetMultiObjectShareInfoList,
         "getMultiObjectShareInfoList",
         false,
         {{K::Plain, "account"},
          {K::List, kArrayName, "item", "contentIDList"},
          {K::List, kArrayName, "item", "catalogIDList"}},
         &Share::readShareObjectRights},
        {CloudRequestCopyShared,
         "copyShared",
         false,
         {{K::Plain, "MSISDN"},
          {K::List, "contentInfoList", "ID"},
          {K::List, "catalogInfoList", "ID"},
          {K::Plain, "newCatalogID"}},
         &Share::readTextArray},
    };
    for (const Request& request : requests) {
        if (request.type == type) return &request;
    }
    return nullptr;
}

Share::Share() : resourceDirectory_(programDirectory()) {}

// The range is wider than the table: 12500 is accepted here, yet createXmlRequest returns null for
// it, so a caller has to be ready for no request.
bool Share::canHandleReq(int type) { return type >= kFirstAcceptedType && type <= kLastAcceptedType; }

int Share::parameterCheck(const DictRef&, int type) {
    if (!requestOf(type)) ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
    return 0;
}

std::shared_ptr<HttpParam> Share::createXmlRequest(const DictRef& input, int type) {
    ZZLOG_INFO(ServiceLog::kBeginLog, __FILE__, __func__, LogMask::value(input), type);
    // body uses the dictionary without a null check, so an empty one stands in for a missing one.
    // The plain elements are then still written, with nil values, and the lists are left out.
    const DictRef dict = input ? input : Dict::make();
    std::shared_ptr<HttpParam> param;
    if (const Request* request = requestOf(type)) {
        param = build(*request, dict);
        ZZLOG_INFO(ServiceLog::kEndLog, __FILE__, __func__, type);
    } else {
        // 12900 has no row, so it ends in this branch: the sample is read for its console output,
        // the type error is logged as for an unknown type, and param stays null.
        if (type == CloudRequestResultParserTest) resultParserTest(dict);
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
    }
    ZZLOG_VERBOSE("%@", ServiceLog::request(input, param));
    return param;
}

int Share::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ZZLOG_INFO(ServiceLog::kParseBeginLog, __FILE__, __func__, type);
    // The row is looked up again because nothing is carried over from createXmlRequest; the caller
    // must pass the type the request was built with.
    const Request* request = requestOf(type);
    int status = 0;
    if (request) {
        status = read(xml, request->reader, output);
        ZZLOG_INFO(ServiceLog::kEndLog, __FILE__, __func__, type);
    } else {
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
    }
    ZZLOG_VERBOSE("%@", ServiceLog::response(xml, output));
    return status;
}

void Share::resultParserTest(const DictRef&) {
    // With an empty directory the joined path is just the file name, which is then resolved
    // against the working directory.
    std::ifstream file(std::filesystem::path(resourceDirectory_) / kSampleResource);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    auto output = Dict::make();
    read(text.str(), &Share::readShareObjectRights, output);
    ClientLog::console(format(kSampleLog, output));
}

std::shared_ptr<HttpParam> Share::build(const Request& request, const DictRef& dict) {
    std::shared_ptr<HttpParam> param;
    if (request.joinsAddress) {
        const OptionalText server = Config::getInstance().strOseServer();
        param = createHttpParamWithUrl(format("%@%@", server ? Value(*server) : Value(), kUrlSuffix), request.type,
                                       dict);
    } else {
        param = createHttpParamWithType(request.type, kUrlSuffix, dict);
    }
    param->setStrBody(body(request, dict));
    return param;
}

// Writes the fields in table order under the root. A Plain field is written even without a value,
// while a list is written only when the request holds an array under its key. An empty array still
// gives the list element, with length 0.
std::string Share::body(const Request& request, const DictRef& dict) {
    ZXml xml;
    xml.addNodeHead(request.joinsAddress ? kDeclaration : kStandaloneDeclaration);
    xml.addNodeHead(request.root);
    for (const Field& field : request.fields) {
        if (field.kind == Field::Kind::Plain) {
            xml.addNode(field.element, dict->get(field.element));
            continue;
        }
        const ArrayRef entries = dict->get(field.key()).array();
        if (!entries) continue;
        xml.addNodeHeadWithAtti(field.element);
        xml.addAttr(kArrayLengthAttribute, format("%d", entries->size()));
        xml.completeNodeHeadWithAtti();
        // With contentIDList holding a and b, a List field has length 2 and two contentID
        // elements. A Records field such as shareRightList has one shareRight per entry, holding
        // doneeMSISDN, canDownload and canComment in that order.
        for (const Value& entry : *entries) {
            if (field.kind == Field::Kind::List) {
                xml.addNode(field.entry, entry);
                continue;
            }
            xml.addNodeHead(field.entry);
            for (const char* name : field.recordFields) xml.addNode(name, entry[name]);
            xml.addNodeEnd(field.entry);
        }
        xml.addNodeEnd(field.element);
    }
    xml.addNodeEnd(request.root);
    return xml.getXml();
}

// The reader runs only after parseRootelement returns 0; the readers use the root without a null
// check and rely on this. Another status goes back to the caller unchanged.
int Share::read(const OptionalText& xml, Reader reader, const DictRef& output) {
    std::shared_ptr<TreeXMLDocument> document;
    const int status = parseRootelement(xml, document, output);
    return status == 0 ? (this->*reader)(document->rootElement(), output) : status;
}

int Share::readNothing(const TreeXMLElementRef&, const DictRef&) { return 0; }

// The number is stored as text, under the key int; a reply without it still returns 0.
int Share::readInt(const TreeXMLElementRef& root, const DictRef& output) {
    storeLastText(root, "int", output);
    return 0;
}

// Only a missing shareItemSet fails the read. contentList and count are optional and leave their
// keys unset when absent.
int Share::readShareItemSet(const TreeXMLElementRef& root, const DictRef& output) {
    auto set = container(root, "shareItemSet");
    if (!set) return -1;
    if (auto contentList = lastChild(set, "contentList")) {
        if (auto list = parseNodeToDictList(contentList, "contentInfo")) output->set("contentList", list);
    }
    storeLastText(set, "count", output);
    return 0;
}

int Share::readShareToMe(const TreeXMLElementRef& root, const DictRef& output) {
    auto shareToMe = container(root, "shareToMe");
    if (!shareToMe) return -1;
    // std::pair turns the literals into const char*, so both pairs have one type and can stand in
    // one list although the names differ in length. The list name serves as element name and as
    // output key.
    for (const auto& [listName, entryName] : {std::pair{"shareCatalogList", "shareToMeCatalogInfo"},
                                             std::pair{"shareContentList", "shareToMeContentInfo"}}) {
        auto listElement = lastChild(shareToMe, listName);
        if (!listElement) continue;
        if (auto list = parseNodeToDictListRecursively(listElement, entryName)) output->set(listName, list);
    }
    storeLastText(shareToMe, "nodeCount", output);
    return 0;
}

int Share::readDonatorList(const TreeXMLElementRef& root, const DictRef& output) {
    auto array = container(root, kArrayName);
    if (!array) return -1;
    // When no list comes back, the key stays unset and the result is still 0, unlike in
    // readTextArray, which stores a list once the array is found, even an empty one.
    if (auto list = parseNodeToDictList(array, "donatorInfo")) output->set(kArrayName, list);
    return 0;
}

int Share::readTextArray(const TreeXMLElementRef& root, const DictRef& output) {
    auto array = container(root, kArrayName);
    if (!array) return -1;
    auto texts = Array::make();
    // Children are taken whatever their name, and those without text are dropped: a, an empty one
    // and b give a list of two, so positions need not match those in the reply.
    for (const auto& child : array->children()) {
        if (auto text = child->stringValue(); text && !text->empty()) texts->push(*text);
    }
    output->set(kArrayName, texts);
    return 0;
}

// Builds one record per shareObjectRight. A missing field or rights list leaves its key out, but
// the record itself is still added. resultParserTest uses this reader too, so a change here also
// shows in type 12900.
int Share::readShareObjectRights(const TreeXMLElementRef& root, const DictRef& output) {
    auto array = container(root, kArrayName);
    if (!array) return -1;
    auto records = Array::make();
    for (const auto& objectRight : array->elementsForName("shareObjectRight")) {
        auto record = Dict::make();
        for (const char* name : {"shareObjectType", "id", "updateShareTime"}) storeLastText(objectRight, name, record);
        if (auto rights = lastChild(objectRight, "shareRights")) {
            if (auto list = parseNodeToDictList(rights, "shareRight")) record->set("shareRights", list);
        }
        records->push(record);
    }
    output->set(kArrayName, records);
    return 0;
}

TreeXMLElementRef Share::container(const TreeXMLElementRef& root, const std::string& name) {
    auto found = lastChild(root, name.c_str());
    if (!found) ZZLOG_INFO(kNoContainerLog, name);
    return found;
}

}  // namespace velora::cloud
