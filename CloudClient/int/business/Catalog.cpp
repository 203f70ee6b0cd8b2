/*
 * Builds the XML requests for folder operations on the cloud server and reads the replies into a
 * dictionary. The request type steers everything: createXmlRequest picks a builder by it and
 * parseXml a parser, both called through member pointers. Builders write a body and pass it to
 * record, which attaches it to an HTTP record with the address. Parsers other than the folder
 * listing's go through parseWith, which checks the root's result code and runs a reader only on
 * success; the listing is read in one streaming pass. A reader can still return -1 when the
 * element it needs is absent.
 */
#include "CloudClient/int/business/Catalog.h"

#include "CloudClient/int/business/FolderPageReader.h"
#include "CloudClient/int/business/ReplyElements.h"
#include "CloudClient/int/business/ServiceLog.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "formats/xml/TreeXMLElement.h"
#include "platform/foundation/Array.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// These names serve both as element names in the reply and as keys in the output, so changing one
// also changes what users of the output must ask for.
constexpr const char* kCatalogID = "catalogID";
constexpr const char* kCatalogName = "catalogName";
constexpr const char* kChildNodeList = "childNodeList";

}  // namespace

// Tests a range, both ends included, and not the tables below. A type inside the range but without
// a case in builderFor would pass here and then get a null record from createXmlRequest.
bool Catalog::canHandleReq(int type) { return type >= CloudRequestGetWholeCatalog && type <= kLastAcceptedType; }

// Accepts whatever it is given without looking at it, so a value missing from the dictionary is
// not noticed at this point.
int Catalog::parameterCheck(const DictRef&, int) { return 0; }

std::shared_ptr<HttpParam> Catalog::createXmlRequest(const DictRef& dict, int type) {
    ZZLOG_INFO(ServiceLog::kBeginLog, __FILE__, __func__, LogMask::value(dict), type);
    const Builder build = builderFor(type);
    // An unknown type gives a null record, which the caller has to check for.
    if (!build) {
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
        return nullptr;
    }
    // Builders call get and contains on the dictionary without a check, so a null one is replaced
    // by an empty one here. A builder called directly needs a non-null dictionary.
    auto param = (this->*build)(dict ? dict : Dict::make());
    ZZLOG_VERBOSE("%@", ServiceLog::request(dict, param));
    ZZLOG_INFO(ServiceLog::kEndLog, __FILE__, __func__, type);
    return param;
}

int Catalog::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ZZLOG_INFO(ServiceLog::kParseBeginLog, __FILE__, __func__, type);
    const Parser parse = parserFor(type);
    if (!parse) {
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
        return 0;
    }
    // The parser writes straight into output, so after a failure it may already hold the result
    // code and the description.
    const int status = (this->*parse)(xml, output);
    ZZLOG_VERBOSE("%@", ServiceLog::response(xml, output));
    ZZLOG_INFO(ServiceLog::kEndLog, __FILE__, __func__, type);
    return status;
}

int Catalog::parseSpooledXml(const SpooledReply& xml, int type, const DictRef& output) {
    ZZLOG_INFO(ServiceLog::kParseBeginLog, __FILE__, __func__, type);
    // Only the folder listing can be read from a file; for another type the file is not opened
    // here and -1 is returned.
    if (type != CloudRequestGetDisk) {
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
        return -1;
    }
    // Each reply gets a new FolderPageReader, so nothing carries over from one page to the next.
    // The reader class is the one parseLsXml uses on text in memory.
    const int status = parseStreaming(xml, output, [](ReplyFileText& text, const DictRef& dict) {
        return FolderPageReader().read(text, dict);
    });
    ZZLOG_VERBOSE("%@", ServiceLog::response(xml.description(), output));
    ZZLOG_INFO(ServiceLog::kEndLog, __FILE__, __func__, type);
    return status;
}

std::shared_ptr<HttpParam> Catalog::createQueryWholeCatalogXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("getWholeCatalog").values(dict, {"ownerMSISDN"}).close("getWholeCatalog");
    return record(CloudRequestGetWholeCatalog, dict, xml);
}

std::shared_ptr<HttpParam> Catalog::createLsXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    // The body names only the keys listed here; anything else in the dictionary, such as
    // "Timeout", does not become part of it.
    xml.open("getDisk")
        .values(dict, {"MSISDN", "catalogID", "entryShareCatalogID", "filterType", "catalogSortType", "contentType",
                       "contentSortType", "sortDirection", "startNumber", "endNumber", "channelList", "catalogType"})
        .close("getDisk");
    return record(CloudRequestGetDisk, dict, xml);
}

std::shared_ptr<HttpParam> Catalog::createMkdirXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    // The spelling of the root goes out in the request as written, so correcting it here would
    // change the request. The folder name is free text and is sent as CDATA, where an ampersand
    // needs no escaping. The values are written in two calls to keep the name between
    // parentCatalogID and ownerMSISDN.
    xml.open("creatCatalog")
        .values(dict, {"parentCatalogID"})
        .cdata("newcatalogName", dict->get("newcatalogName"))
        .values(dict, {"ownerMSISDN", "catalogType"})
        .close("creatCatalog");
    return record(CloudRequestCreatCatalog, dict, xml);
}

std::shared_ptr<HttpParam> Catalog::createCopyXmlRequest(const DictRef& dict) {
    return createCopyOrMove(dict, CloudRequestCopyContentCatalog, "copyContentCatalog");
}

std::shared_ptr<HttpParam> Catalog::createMoveXmlRequest(const DictRef& dict) {
    return createCopyOrMove(dict, CloudRequestMoveContentCatalog, "moveContentCatalog");
}

// Copy and move send the same body under different roots. Nothing checks that type and root belong
// together, so each caller must pass a matching pair. Their replies differ: a copy returns new IDs
// to be read, a move just its result code.
std::shared_ptr<HttpParam> Catalog::createCopyOrMove(const DictRef& dict, int type, const std::string& root) {
    ServiceXmlWriter xml;
    xml.open(root)
        .values(dict, {"MSISDN"})
        .list("contentInfoList", dict->get("contentInfoList"), "ID")
        .list("catalogInfoList", dict->get("catalogInfoList"), "ID")
        .values(dict, {"newCatalogID"})
        .close(root);
    return record(type, dict, xml);
}

std::shared_ptr<HttpParam> Catalog::createRemoveXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("delCatalogContent")
        .values(dict, {"ownerMSISDN"})
        .list("catalogIDs", dict->get("catalogIDs"), "ID")
        .list("contentIDs", dict->get("contentIDs"), "ID")
        .close("delCatalogContent");
    // Passes its own address suffix, where the other builders leave it to the default of record.
    return record(CloudRequestDelCatalogContent, dict, xml, kContentSuffix);
}

std::shared_ptr<HttpParam> Catalog::createUpdateCatalogInfoXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    // As with a new folder, the name goes out as CDATA and the IDs as plain values.
    xml.open("updateCatalogInfo")
        .values(dict, {"MSISDN", "catalogID"})
        .cdata("catalogName", dict->get("catalogName"))
        .close("updateCatalogInfo");
    return record(CloudRequestUpdateCatalogInfo, dict, xml);
}

std::shared_ptr<HttpParam> Catalog::createMkdirMultiXmlRequest(const DictRef& dict) {
    // Unlike the flat dictionaries of the other builders, this one holds the whole request as one
    // nested value, with the account and the list of parents inside it.
    const Value request = dict->get("creatMultiCatalogReq");
    const Value entries = request["newCtlgLst"];
    ServiceXmlWriter xml(ServiceXmlWriter::kPlainHead);
    xml.open("creatMultiCatalog").open("creatMultiCatalogReq").value("account", request["account"]);
    // The list is opened with its length, so the count is needed before the first entry is
    // written. It is the number of parents: two parents with three new folders each give 2, not 6.
    xml.openList("newCtlgLst", ServiceXmlWriter::count(entries));
    // When the value is not an array the loop is skipped, but the list is still opened and closed,
    // so the body stays well-formed.
    if (auto list = entries.array()) {
        for (const auto& entry : *list) {
            xml.open("newCtlg")
                .value("prtCtlgID", entry["prtCtlgID"])
                .list("childCtlgNmLst", entry["childCtlgNmLst"], "item")
                .close("newCtlg");
        }
    }
    xml.close("newCtlgLst").close("creatMultiCatalogReq").close("creatMultiCatalog");
    return record(CloudRequestCreatMultiCatalog, dict, xml);
}

std::shared_ptr<HttpParam> Catalog::createSyncInfoXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("syncDirFileInfo").open("syncDirFileInfoReq").values(dict, {"account"});
    // The list is left out altogether when the key is absent; a key with an empty list still goes
    // through the writer.
    if (dict->contains("catalogIDList")) xml.list("catalogIDList", dict->get("catalogIDList"), "catalogID");
    // The same key is filled by readSyncDirFileInfo from the reply.
    xml.values(dict, {"syncToken"}).close("syncDirFileInfoReq").close("syncDirFileInfo");
    return record(CloudRequestSyncDirFileInfo, dict, xml);
}

std::shared_ptr<HttpParam> Catalog::createMgtVirDirInfoXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("mgtVirDirInfo").open("mgtVirDirInfoReq").values(dict, {"account", "virCatalogID"});
    // The two lists are independent: a request may carry either, both or neither, and opr follows
    // them in each case.
    if (dict->contains("catalogIDList")) xml.list("catalogIDList", dict->get("catalogIDList"), "catalogID");
    if (dict->contains("contentIDList")) xml.list("contentIDList", dict->get("contentIDList"), "contentID");
    xml.values(dict, {"opr"}).close("mgtVirDirInfoReq").close("mgtVirDirInfo");
    return record(CloudRequestMgtVirDirInfo, dict, xml);
}

int Catalog::parseQueryWholeCatalogXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Catalog::readWholeCatalog);
}

int Catalog::parseLsXml(const OptionalText& xml, const DictRef& output) {
    // No document is built for a listing. The reader returns the status itself, or nothing when
    // the text is not well-formed, which parseStreaming turns into -1.
    return parseStreaming(xml, output, [](std::string_view text, const DictRef& dict) {
        return FolderPageReader().read(text, dict);
    });
}

int Catalog::parseMkdirXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Catalog::readMkdir);
}

int Catalog::parseCopyXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Catalog::readCopy);
}

// With no reader, the root's result code alone decides the outcome, and output gets nothing beyond
// that code and, on failure, a description.
int Catalog::parseMoveXml(const OptionalText& xml, const DictRef& output) { return parseWith(xml, output, nullptr); }

int Catalog::parseRemoveXml(const OptionalText& xml, const DictRef& output) { return parseWith(xml, output, nullptr); }

int Catalog::parseUpdateCatalogInfoXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, nullptr);
}

int Catalog::parseMkMultiDirXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Catalog::readMkMultiDir);
}

int Catalog::parseSyncDirFileInfoXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Catalog::readSyncDirFileInfo);
}

int Catalog::parseMgtVirDirInfoXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, nullptr);
}

// Calls parseCatalogNodeList for the children, which calls back here for each of them, so the
// depth of the calls follows the nesting of the reply. For A holding B and C, with D inside C,
// output describes A, its childNodeList has B and C, and C's own list has D. A node without the
// list element gets no such key, while an empty element gives an empty list.
void Catalog::parseCatalogNode(const TreeXMLElementRef& node, const DictRef& output) {
    parseElementStringValueWithName(node, kCatalogID, output);
    parseElementStringValueWithName(node, kCatalogName, output);
    if (auto children = ReplyElements::lastChild(node, kChildNodeList)) {
        output->set(kChildNodeList, parseCatalogNodeList(children));
    }
}

ArrayRef Catalog::parseCatalogNodeList(const TreeXMLElementRef& list) {
    auto nodes = Array::make();
    // Children are taken whatever their element name is. Each gets a dictionary of its own, since
    // siblings sharing one would overwrite each other's ID and name.
    for (const auto& child : ReplyElements::childElements(list)) {
        auto entry = Dict::make();
        parseCatalogNode(child, entry);
        nodes->push(entry);
    }
    return nodes;
}

std::shared_ptr<HttpParam> Catalog::record(int type, const DictRef& dict, const ServiceXmlWriter& xml,
                                           const std::string& urlSuffix) {
    // The dictionary goes along for its optional "Timeout" entry. The record comes back non-null
    // even without a server address, so the body can be set unchecked.
    auto param = createHttpParamWithType(type, urlSuffix, dict);
    param->setStrBody(xml.text());
    return param;
}

int Catalog::parseWith(const OptionalText& xml, const DictRef& output, Reader read) {
    // Held here until the reader has returned, because the document keeps alive the root element
    // the reader works on. Readers should therefore copy texts into output and not hold on to
    // elements.
    std::shared_ptr<TreeXMLDocument> document;
    const int status = parseRootelement(xml, document, output);
    // After a failed check the reader does not run, so readers can count on a root whose result
    // code was 0.
    if (status != 0 || !read) return status;
    return (this->*read)(document->rootElement(), output);
}

int Catalog::readWholeCatalog(const TreeXMLElementRef& root, const DictRef& output) {
    auto node = ReplyElements::lastChild(root, "catalogNode");
    // By now output already holds the result code 0, so this failure shows in the return value and
    // not in the dictionary.
    if (!node) return -1;
    parseCatalogNode(node, output);
    return 0;
}

int Catalog::readMkdir(const TreeXMLElementRef& root, const DictRef& output) {
    auto info = ReplyElements::lastChild(root, "catalogInfo");
    if (!info) return -1;
    // The new folder's texts are nested under one key, whereas readWholeCatalog writes its top
    // node into output itself.
    output->set("catalogInfo", ReplyElements::childTexts(info));
    return 0;
}

int Catalog::readCopy(const TreeXMLElementRef& root, const DictRef& output) {
    auto array = ReplyElements::lastChild(root, "array");
    if (!array || array->childCount() == 0) return -1;
    auto ids = Array::make();
    // A child without text becomes an empty string instead of being skipped, so the list has one
    // entry per child, in the order of the reply.
    for (const auto& child : array->children()) ids->push(child->stringValue().value_or(""));
    output->set("newCatalogIDOrContentIDList", ids);
    return 0;
}

int Catalog::readMkMultiDir(const TreeXMLElementRef& root, const DictRef& output) {
    auto nodes = ReplyElements::lastChild(ReplyElements::lastChild(root, "creatMultiCatalogRes"), "ctlgNodeList");
    if (!nodes) return -1;
    // Uses the same conversion as childNodeList, so these entries have the same shape, including
    // any folders nested in them.
    output->set("ctlgNodeList", parseCatalogNodeList(nodes));
    return 0;
}

int Catalog::readSyncDirFileInfo(const TreeXMLElementRef& root, const DictRef& output) {
    auto response = ReplyElements::lastChild(root, "syncDirFileInfoRsp");
    if (!response) return -1;
    // Both lists are optional: a reply with neither still returns 0, and the two keys are then
    // absent from output.
    parseEntries(response, "catalogInfoList", "catalogInfo", "catalogInfoList", true, output);
    parseEntries(response, "contentInfoList", "contentInfo", "contentInfoList", true, output);
    // Token and completion mark are read from the inner response element, not from the root, and
    // an absent one is not an error.
    parseElementStringValueWithName(response, "syncToken", output);
    parseElementStringValueWithName(response, "completed", output);
    return 0;
}

void Catalog::parseEntries(const TreeXMLElementRef& parent, const std::string& listName, const std::string& entryName,
                           const std::string& key, bool skipEmpty, const DictRef& output) {
    auto list = ReplyElements::lastChild(parent, listName);
    if (!list) return;
    auto entries = Array::make();
    list->forEachElementNamed(entryName, [&](xmlNodePtr entry) {
        // With skipEmpty set, an entry without any child node is dropped; otherwise it would be
        // converted like the rest.
        if (!skipEmpty || entry->children) entries->push(ReplyElements::childTextsOfNode(entry));
    });
    // The key is set only when something was found, so users of output must expect it to be
    // absent. Of three entries with one empty, two are stored; if all three are empty and skipped,
    // the key is not set.
    if (!entries->empty()) output->set(key, entries);
}

// Lists the same types as parserFor, and the two must be kept in step: a type added only here
// could be sent, but parseXml would find no parser for its reply.
Catalog::Builder Catalog::builderFor(int type) {
    switch (type) {
        case CloudRequestGetWholeCatalog: return &Catalog::createQueryWholeCatalogXmlRequest;
        case CloudRequestGetDisk: return &Catalog::createLsXmlRequest;
        case CloudRequestCreatCatalog: return &Catalog::createMkdirXmlRequest;
        case CloudRequestCopyContentCatalog: return &Catalog::createCopyXmlRequest;
        case CloudRequestMoveContentCatalog: return &Catalog::createMoveXmlRequest;
        case CloudRequestDelCatalogContent: return &Catalog::createRemoveXmlRequest;
        case CloudRequestUpdateCatalogInfo: return &Catalog::createUpdateCatalogInfoXmlRequest;
        case CloudRequestCreatMultiCatalog: return &Catalog::createMkdirMultiXmlRequest;
        case CloudRequestSyncDirFileInfo: return &Catalog::createSyncInfoXmlRequest;
        case CloudRequestMgtVirDirInfo: return &Catalog::createMgtVirDirInfoXmlRequest;
        default: return nullptr;
    }
}

// Serves replies held in memory; parseSpooledXml does not use this table and tests the type
// itself.
Catalog::Parser Catalog::parserFor(int type) {
    switch (type) {
        case CloudRequestGetWholeCatalog: return &Catalog::parseQueryWholeCatalogXml;
        case CloudRequestGetDisk: return &Catalog::parseLsXml;
        case CloudRequestCreatCatalog: return &Catalog::parseMkdirXml;
        case CloudRequestCopyContentCatalog: return &Catalog::parseCopyXml;
        case CloudRequestMoveContentCatalog: return &Catalog::parseMoveXml;
        case CloudRequestDelCatalogContent: return &Catalog::parseRemoveXml;
        case CloudRequestUpdateCatalogInfo: return &Catalog::parseUpdateCatalogInfoXml;
        case CloudRequestCreatMultiCatalog: return &Catalog::parseMkMultiDirXml;
        case CloudRequestSyncDirFileInfo: return &Catalog::parseSyncDirFileInfoXml;
        case CloudRequestMgtVirDirInfo: return &Catalog::parseMgtVirDirInfoXml;
        default: return nullptr;
    }
}

}  // namespace velora::cloud
