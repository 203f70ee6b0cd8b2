/*
 * Writes the XML bodies of upload, download and offline task requests and reads their replies into
 * a dictionary. builderFor and parserFor map a type to the member function that createXmlRequest
 * or parseXml then calls. Each builder fills a ServiceXmlWriter and passes the text to record,
 * which makes the parameter with its address, method and headers. Each parser hands parseReply a
 * log text, the place of the error description and, where the reply holds data, a function that
 * runs only for result code 0.
 */
#include "CloudClient/int/business/Transfer.h"

#include <utility>

#include "CloudClient/int/business/ServiceXmlWriter.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kRecordMethod = "POST";
constexpr const char* kReplyCodeAttribute = "resultCode";
constexpr const char* kDesc = "desc";
constexpr const char* kSuccessResultCode = "0";

using ElementKeys = std::initializer_list<std::pair<const char*, const char*>>;

// Shared by the update request and the reply that lists offline tasks: for the first the order is
// the element order, for the second each name is both element and key. A change here alters both.
constexpr const char* kOfflineFields[] = {"contentID", "ctnName",  "dlUrl",      "urlHash",   "state",   "totalSize",
                                          "revSize",   "priority", "createTime", "startTime", "endTime", "catalogID"};

// Stores the text of each child element present under its key.
void copyTexts(const QuickXMLElement* element, const DictRef& dict, ElementKeys names) {
    for (const auto& [name, key] : names) {
        if (auto child = QuickXML::childElementNamed(name, element)) dict->set(key, QuickXML::textForElement(child));
    }
}

// One dictionary per entry element of the list, in document order; empty
// without the list.
ArrayRef entries(const QuickXMLElement* list, const char* entryName,
                 const std::function<DictRef(const QuickXMLElement*)>& read) {
    auto array = Array::make();
    // A missing list gives an empty array and not null, so the parsers can store the result
    // without a check.
    if (!list) return array;
    for (auto entry = QuickXML::childElementNamed(entryName, list); entry;
         entry = QuickXML::nextSiblingNamed(entryName, entry)) {
        array->push(read(entry));
    }
    return array;
}

DictRef textsOf(const QuickXMLElement* element, ElementKeys names) {
    auto dict = std::make_shared<Dict>();
    copyTexts(element, dict, names);
    return dict;
}

void writeUploadContentInfo(ServiceXmlWriter& xml, const DictRef& entry) {
    xml.open("uploadContentInfo").values(entry, {"contentName", "contentSize", "contentDesc"});
    // The tags have no enclosing list: each gets its own contentTAGList element, so two tags give
    // two of them. A missing or empty array gives one empty element instead.
    auto tags = entry->get("contentTAGList").array();
    if (tags && !tags->empty()) {
        for (const auto& tag : *tags) xml.value("contentTAGList", tag);
    } else {
        xml.value("contentTAGList", Value());
    }
    const Value flag = entry->get("comlexFlag");
    xml.value("comlexFlag", flag);
    // With comlexFlag 1 the entry carries its comlexCID and one resCID per id, or no resCID when
    // the ids are missing. Otherwise comlexCID is empty and a single resCID has length 0.
    if (flag.intValue() == 1) {
        xml.value("comlexCID", entry->get("comlexCID"));
        if (auto ids = entry->get("resCID").array()) {
            for (const auto& id : *ids) xml.value("resCID", id);
        }
    } else {
        xml.value("comlexCID", Value()).openList("resCID", 0).close("resCID");
    }
    xml.value("digest", entry->get("md5Digest"));
    // The key in the entry comes first, then the element name; they differ only for FileVersion,
    // written as fileVersion. A nil value leaves the element out altogether, whereas contentName
    // or digest would be written empty.
    const std::pair<const char*, const char*> optional[] = {
        {"updateContentID", "updateContentID"}, {"fileEtag", "fileEtag"}, {"FileVersion", "fileVersion"}};
    for (const auto& [key, element] : optional) {
        if (!entry->get(key).isNil()) xml.value(element, entry->get(key));
    }
    xml.close("uploadContentInfo");
}

}  // namespace

// A range test only: for a type inside it that builderFor and parserFor do not list,
// createXmlRequest returns null and parseXml returns -1.
bool Transfer::canHandleReq(int type) {
    return type >= CloudRequestPcUploadFileRequest && type <= kLastAcceptedType;
}

std::shared_ptr<HttpParam> Transfer::createXmlRequest(const DictRef& dict, int type) {
    const Builder build = builderFor(type);
    if (!build) return nullptr;
    // The builders use the dictionary without a null check, so an empty one stands in for a
    // missing one and the request is still built.
    auto request = dict ? dict : Dict::make();
    return (this->*build)(request);
}

int Transfer::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    const Parser parse = parserFor(type);
    if (!parse) return -1;
    return (this->*parse)(xml, output);
}

std::shared_ptr<HttpParam> Transfer::createUpLoadFileXml(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("pcUploadFileRequest").values(dict, {"ownerMSISDN", "fileCount", "totalSize"});
    const Value list = dict->get("uploadContentList");
    xml.openList("uploadContentList", ServiceXmlWriter::count(list));
    if (auto files = list.array()) {
        // An item that is no dictionary is written from an empty one and not skipped, so the
        // elements still match the length announced above: three items with one such among them
        // give length 3 and three uploadContentInfo elements.
        for (const auto& file : *files) writeUploadContentInfo(xml, file.dict() ? file.dict() : Dict::make());
    }
    xml.close("uploadContentList").values(dict, {"newCatalogName", "parentCatalogID"}).close("pcUploadFileRequest");
    auto param = record(CloudRequestPcUploadFileRequest, xml.text());
    // The method stays unset: the transport posts a request with a body.
    param->setStrMethod(std::nullopt);
    param->makeDefaultHeadWithDeviceId();
    return param;
}

std::shared_ptr<HttpParam> Transfer::createGetUpLoadTaskXml(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("syncUploadTaskInfo").values(dict, {"account"});
    const Value tasks = dict->get("taskList");
    xml.openList("taskList", ServiceXmlWriter::count(tasks));
    if (auto list = tasks.array()) {
        // task.dict() may be null here; values accepts that and writes both elements empty, so the
        // count still agrees with the length.
        for (const auto& task : *list) xml.open("LiteTaskInfo").values(task.dict(), {"taskID", "contentID"}).close("LiteTaskInfo");
    }
    xml.close("taskList").close("syncUploadTaskInfo");
    return record(CloudRequestSyncUploadTaskInfo, xml.text());
}

std::shared_ptr<HttpParam> Transfer::createDelUpLoadTaskXml(const DictRef& dict) {
    ServiceXmlWriter xml;
    // The element is taskID but the key is uploadTaskID, under which parseUpLoadFileXml stores the
    // id. values uses one name for both, hence the direct call to value.
    xml.open("delUploadTask").values(dict, {"account"}).value("taskID", dict->get("uploadTaskID"));
    xml.values(dict, {"fileName"}).close("delUploadTask");
    return record(CloudRequestDelUploadTask, xml.text());
}

std::shared_ptr<HttpParam> Transfer::createDownLoadFileXml(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("downloadRequest")
        .values(dict, {"appName", "MSISDN", "contentID", "ownerMSISDN", "entryShareCatalogID", "operation",
                       "fileVersion"})
        .close("downloadRequest");
    return record(CloudRequestDownloadRequest, xml.text());
}

std::shared_ptr<HttpParam> Transfer::createAddOfflineTaskXml(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("addOffLineTask").values(dict, {"MSISDN", "url"}).close("addOffLineTask");
    return record(CloudRequestAddOffLineTask, xml.text());
}

std::shared_ptr<HttpParam> Transfer::createGetOfflineTaskXml(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("getOffLine").values(dict, {"MSISDN", "status", "startNumber", "endNumber"}).close("getOffLine");
    return record(CloudRequestGetOffLine, xml.text());
}

std::shared_ptr<HttpParam> Transfer::createUpDateOffLineTaskXml(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("updateOffLineTask").values(dict, {"MSISDN"});
    const Value offline = dict->get("offline");
    // The list element is named array, while its input key and its items are named offline. The
    // items are records of kOfflineFields, so they are written by hand and not through the
    // writer's list, which takes single values.
    xml.openList("array", ServiceXmlWriter::count(offline));
    if (auto tasks = offline.array()) {
        for (const auto& task : *tasks) {
            xml.open("offline");
            for (const char* field : kOfflineFields) xml.value(field, task[field]);
            xml.close("offline");
        }
    }
    // This state belongs to the whole request and comes from dict; the state inside each offline
    // element comes from the task itself.
    xml.close("array").values(dict, {"state"}).close("updateOffLineTask");
    return record(CloudRequestUpdateOffLineTask, xml.text());
}

int Transfer::parseUpLoadFileXml(const OptionalText& xml, const DictRef& output) {
    return parseReply(xml, output, "parseUpLoadFileXml = %@", DescSource::ChildElement,
                      [](const QuickXMLElement* root, const DictRef& dict) {
                          auto result = QuickXML::childElementNamed("uploadResult", root);
                          if (!result) return;
                          copyTexts(result, dict, {{"uploadTaskID", "uploadTaskID"}, {"redirectionUrl", "redirectionUrl"}});
                          auto list = QuickXML::childElementNamed("newContentIDList", result);
                          // The list is set even when newContentIDList is absent, as an empty
                          // array. Two keys differ from their elements: fileEtag is stored as
                          // FileTag, and fileVersion as FileVersion, the key that
                          // writeUploadContentInfo reads.
                          dict->set(kResultArrayKey, entries(list, "newContent", [](const QuickXMLElement* entry) {
                                        auto file = textsOf(entry, {{"contentID", "contentID"},
                                                                    {"contentName", "contentName"},
                                                                    {"fileEtag", "FileTag"},
                                                                    {"fileVersion", "FileVersion"}});
                                        if (auto need = QuickXML::childElementNamed("isNeedUpload", entry)) {
                                            // Stored as an integer while the other fields stay
                                            // text, so the text 1 becomes the number 1. Without
                                            // the element the key is absent.
                                            file->set("IsNeedUpload", Value(QuickXML::textForElement(need)).intValue());
                                        }
                                        return file;
                                    }));
                      });
}

int Transfer::parseGetUpLoadTaskXml(const OptionalText& xml, const DictRef& output) {
    return parseReply(xml, output, "parseGetUpLoadTaskXml = %@", DescSource::ChildElement,
                      [](const QuickXMLElement* root, const DictRef& dict) {
                          auto array = QuickXML::childElementNamed("array", root);
                          // Lists on two levels: each uploadTaskInfo becomes a dictionary whose
                          // UploadInfos holds one dictionary per fileUploadInfo. Either list is an
                          // empty array when its enclosing element is missing.
                          dict->set(kResultArrayKey, entries(array, "uploadTaskInfo", [](const QuickXMLElement* entry) {
                                        auto task = textsOf(entry, {{"taskID", "taskID"}, {"uploadURL", "uploadURL"}});
                                        auto infos = QuickXML::childElementNamed("fileUploadInfos", entry);
                                        task->set("UploadInfos", entries(infos, "fileUploadInfo", [](const QuickXMLElement* info) {
                                                      return textsOf(info, {{"fName", "fName"}, {"pgs", "pgs"},
                                                                            {"contentID", "contentID"}});
                                                  }));
                                        return task;
                                    }));
                      });
}

int Transfer::parseDelUpLoadTaskXml(const OptionalText& xml, const DictRef& output) {
    // The empty reader means that a successful reply has nothing to copy, so output gets the
    // result code alone.
    return parseReply(xml, output, "parseDelUpLoadTaskXml = %@", DescSource::ChildElement, {});
}

// Unlike the other parsers, this one takes the error text from an attribute of the root and not
// from a desc child. On success the text of the child named String is stored as url.
int Transfer::parseDownLoadFileXml(const OptionalText& xml, const DictRef& output) {
    return parseReply(xml, output, "parseDownLoadFileXml = %@", DescSource::RootAttribute,
                      [](const QuickXMLElement* root, const DictRef& dict) { copyTexts(root, dict, {{"String", "url"}}); });
}

int Transfer::parseAddOfflineTaskXml(const OptionalText& xml, const DictRef& output) {
    return parseReply(xml, output, "parseAddOfflineTaskXml = %@", DescSource::ChildElement, {});
}

int Transfer::parseGetOfflineTaskXml(const OptionalText& xml, const DictRef& output) {
    return parseReply(xml, output, "parseGetOfflineTaskXml = %@", DescSource::ChildElement,
                      [](const QuickXMLElement* root, const DictRef& dict) {
                          auto array = QuickXML::childElementNamed("array", root);
                          dict->set(kResultArrayKey, entries(array, "offLine", [](const QuickXMLElement* entry) {
                                        // decodeUrl is read from the reply but not written by the
                                        // update request, so it stays out of kOfflineFields and is
                                        // copied separately.
                                        auto task = textsOf(entry, {{"decodeUrl", "decodeUrl"}});
                                        for (const char* field : kOfflineFields) copyTexts(entry, task, {{field, field}});
                                        return task;
                                    }));
                      });
}

int Transfer::parseUpDateOffLineTaskXml(const OptionalText& xml, const DictRef& output) {
    return parseReply(xml, output, "parseUpDateOffLineTaskXml = %@", DescSource::ChildElement, {});
}

// Makes the parameter that the builders return. createUpLoadFileXml clears the method again
// afterwards, so the values set here are defaults that a builder may change.
std::shared_ptr<HttpParam> Transfer::record(int type, const std::string& body) {
    auto param = std::make_shared<HttpParam>();
    const OptionalText server = Config::getInstance().strOseServer();
    param->setType(type);
    param->setStrBody(body);
    param->setStrUrl(format(kUrlFormat, server ? Value(*server) : Value()));
    param->setStrMethod(kRecordMethod);
    param->makeDefaultHead();
    return param;
}

// Common path of the parsers. A missing text, root or result code returns -1 and leaves output
// untouched. Otherwise output gets the code as text, together with the data on success or an error
// text on failure: a reply with code 5 stores the text 5 and returns the number 5.
int Transfer::parseReply(const OptionalText& xml, const DictRef& output, const char* logFormat, DescSource desc,
                         const SuccessReader& readSuccess) {
    ZZLOG_INFO(logFormat, LogMask::body(xml));
    if (!xml) return -1;
    // root and the elements below it are plain pointers obtained through reader, so reader has to
    // stay in scope while they are used.
    auto reader = QuickXML::quickXMLWithXMLString(*xml);
    const QuickXMLElement* root = reader->rootXMLElement();
    if (!root) return -1;
    const auto codeText = QuickXML::valueOfAttributeNamed(kReplyCodeAttribute, root);
    if (!codeText) return -1;
    const auto code = DecimalNumber::parse<int>(*codeText);
    // code is an optional: for text that is no number it is empty and compares unequal to 0, so
    // the reply takes the failure path below.
    if (code == 0) {
        if (readSuccess) readSuccess(root, output);
        output->set(kResultCodeKey, kSuccessResultCode);
        return 0;
    }
    output->set(kResultCodeKey, *codeText);
    if (desc == DescSource::RootAttribute) {
        output->set(kResultErrorKey, QuickXML::valueOfAttributeNamed(kDesc, root).value_or(kUnknownError));
    } else {
        auto child = QuickXML::childElementNamed(kDesc, root);
        // The default applies only when the desc child is absent. The two sources have different
        // defaults, kUnknownError for the attribute and kOtherError for the child.
        output->set(kResultErrorKey, child ? QuickXML::textForElement(child) : std::string(kOtherError));
    }
    // A code that is not a number cannot be told from success: a failure.
    return code.value_or(-1);
}

// Lists the same seven types as parserFor. A type added to one needs an entry in the other, or its
// request can be built but its reply gets -1 from parseXml.
Transfer::Builder Transfer::builderFor(int type) {
    switch (type) {
        case CloudRequestPcUploadFileRequest: return &Transfer::createUpLoadFileXml;
        case CloudRequestSyncUploadTaskInfo: return &Transfer::createGetUpLoadTaskXml;
        case CloudRequestDelUploadTask: return &Transfer::createDelUpLoadTaskXml;
        case CloudRequestDownloadRequest: return &Transfer::createDownLoadFileXml;
        case CloudRequestAddOffLineTask: return &Transfer::createAddOfflineTaskXml;
        case CloudRequestGetOffLine: return &Transfer::createGetOfflineTaskXml;
        case CloudRequestUpdateOffLineTask: return &Transfer::createUpDateOffLineTaskXml;
        default: return nullptr;
    }
}

Transfer::Parser Transfer::parserFor(int type) {
    switch (type) {
        case CloudRequestPcUploadFileRequest: return &Transfer::parseUpLoadFileXml;
        case CloudRequestSyncUploadTaskInfo: return &Transfer::parseGetUpLoadTaskXml;
        case CloudRequestDelUploadTask: return &Transfer::parseDelUpLoadTaskXml;
        case CloudRequestDownloadRequest: return &Transfer::parseDownLoadFileXml;
        case CloudRequestAddOffLineTask: return &Transfer::parseAddOfflineTaskXml;
        case CloudRequestGetOffLine: return &Transfer::parseGetOfflineTaskXml;
        case CloudRequestUpdateOffLineTask: return &Transfer::parseUpDateOffLineTaskXml;
        default: return nullptr;
    }
}

}  // namespace velora::cloud
