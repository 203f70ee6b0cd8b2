/*
 * Turns request dictionaries about cloud files into XML bodies, and the replies back into
 * dictionaries. createXmlRequest and parseXml pick a member function by request type through
 * builderFor and parserFor, and each builder finishes in record. The parsers, except the one for
 * share links, run through parseWith, which checks the result first and hands the root element to
 * a reader only after a success. Calls share nothing but the name lists set up at construction, so
 * a request and its reply are tied together only by the type passed in.
 */
#include "CloudClient/int/business/Content.h"

#include "CloudClient/int/business/ReplyElements.h"
#include "CloudClient/int/business/ServiceXmlWriter.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/DecimalNumber.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kBuildBeginLog = "Begin: type is [%d] and request dictionary is [%@].";
constexpr const char* kEndLog = "with type [%d] End.";
constexpr const char* kParseBeginLog = "Begin: type is [%d].";
constexpr const char* kCanHandleLog = "Can handle, type is [%d].";
constexpr const char* kCannotHandleLog = "Can not handle, type is [%d].";
constexpr const char* kVerboseRequestLog = "Client Request:\r\ninput para =%@\r\nhttpparam = %@";
constexpr const char* kVerboseResponseLog = "Server Response:\r\nresponse xml =%@\r\noutput para = %@";

// These names serve twice: as the child elements looked up in a contentInfo element and as the
// keys under which their texts reach the caller. Renaming one changes both sides. The first entry
// must stay contentID, because listingKeys inserts right behind it.
const std::vector<std::string> kFileKeys = {
    "contentID",     "contentName",  "parentCatalogId",  "contentSize",     "contentDesc",     "contentType",
    "isShared",      "thumbnailURL", "updateTime",       "contentOrigin",   "safestate",       "bigthumbnailURL",
    "presentURL",    "commentCount", "phyFileID",        "uploadTime",      "shareDoneeCount", "isFocusContent",
    "ETagOprType",   "contentSuffix", "transferstate",   "realContentID",   "shareFlag",       "readFlag",
    "ownerUserId",   "ownerMSISDN",  "isCancel",         "openType",        "storagePlatformId", "auditResult",
    "channel"};

// Listings read one name more than a single file's information: 31 shared names become 32, with
// "digest" second, after contentID. The insertion at begin() + 1 needs a list that is not empty.
std::vector<std::string> listingKeys() {
    std::vector<std::string> keys = kFileKeys;
    keys.insert(keys.begin() + 1, "digest");
    return keys;
}

// An array with no entries counts as not given, which is how createGetOutLink decides whether
// there is anything to share.
bool hasEntries(const Value& array) { return ServiceXmlWriter::count(array) > 0; }

}  // namespace

Content::Content()
    : getFileRetKeyArray_(kFileKeys),
      getFilesByTypeRetKeyArray_(listingKeys()),
      getFilesBySuffixRetKeyArray_(listingKeys()) {}

// The accepted range is wider than the table of builders and parsers. Type 3500, for example, is
// accepted here, but createXmlRequest then returns null for it and parseXml returns -1.
bool Content::canHandleReq(int type) {
    const bool accepted = type >= CloudRequestGetContentInfo && type <= kLastAcceptedType;
    ZZLOG_INFO(accepted ? kCanHandleLog : kCannotHandleLog, type);
    return accepted;
}

std::shared_ptr<HttpParam> Content::createXmlRequest(const DictRef& dict, int type) {
    ZZLOG_INFO(kBuildBeginLog, type, LogMask::value(dict));
    const Builder build = builderFor(type);
    // A type without a builder leaves before the closing log line, so a begin line without an end
    // line in the log points to an unknown type.
    if (!build) return nullptr;
    // The builders call dict->get without a check, so a null dictionary is replaced by an empty
    // one before any of them runs.
    auto param = (this->*build)(dict ? dict : Dict::make());
    // The param can be null even for a known type, since createGetOutLink refuses a request with
    // no ids; the log then gets an empty value instead of a dereferenced null.
    ZZLOG_VERBOSE(kVerboseRequestLog, LogMask::value(dict), param ? Value(LogMask::param(*param)) : Value());
    ZZLOG_INFO(kEndLog, type);
    return param;
}

// The parser's status is passed on unchanged. A type without a parser gives -1 and leaves the
// output dictionary as it was.
int Content::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ZZLOG_INFO(kParseBeginLog, type);
    const Parser parse = parserFor(type);
    if (!parse) return -1;
    const int status = (this->*parse)(xml, output);
    ZZLOG_VERBOSE(kVerboseResponseLog, LogMask::body(xml), LogMask::value(output));
    ZZLOG_INFO(kEndLog, type);
    return status;
}

std::shared_ptr<HttpParam> Content::createGetFileInfoXmlRequestFor(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("getContentInfo").values(dict, {"ContentID", "entryShareCatalogID", "ownerMSISDN"}).close("getContentInfo");
    return record(CloudRequestGetContentInfo, dict, xml.text());
}

// Name and description are free text and go in as CDATA, where characters such as & and < need no
// escaping.
std::shared_ptr<HttpParam> Content::createUpdateFileXmlRequestFor(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("updateContentInfo")
        .values(dict, {"MSISDN", "ContentID"})
        .cdata("RequestContentUpd_Name", dict->get("RequestContentUpd_Name"))
        .cdata("RequestContentUpd_Desc", dict->get("RequestContentUpd_Desc"))
        .list("RequestContentUpd_TagList", dict->get("RequestContentUpd_TagList"), "tag", true)
        .close("updateContentInfo");
    return record(CloudRequestUpdateContentInfo, dict, xml.text());
}

// Both lists are written under the same element name, "array", so only the item names, contentid
// and picSize, tell them apart. Their order is that of the calls.
std::shared_ptr<HttpParam> Content::createGetThumbnailXmlRequestFor(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("getMutiCtnThbnlURLs")
        .values(dict, {"MSISDN"})
        .list("array", dict->get("contentid"), "contentid")
        .list("array", dict->get("picSize"), "picSize")
        .values(dict, {"cutType", "filterType"})
        .cdata("suffix", dict->get("suffix"))
        .values(dict, {"needType"})
        .close("getMutiCtnThbnlURLs");
    return record(CloudRequestGetMutiCtnThbnlURLs, dict, xml.text());
}

// The account is read from "userMSISDN" here, while the listing by suffix reads "MSISDN"; a
// dictionary filled for one does not fit the other. The start and end numbers are passed on
// without a range check.
std::shared_ptr<HttpParam> Content::createGetFilesByTypXmlRequestFor(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("getContentInfosByType")
        .values(dict, {"userMSISDN", "isSumnum", "contentType", "contentSortType", "sortDirection", "startNumber",
                       "endNumber", "channelList", "tag"})
        .close("getContentInfosByType");
    return record(CloudRequestGetContentInfosByType, dict, xml.text());
}

// The names are split over two values calls so that contentSuffix can be written as CDATA and
// still keep its place between contentType and contentSortType.
std::shared_ptr<HttpParam> Content::createGetFilesBySufXmlRequestFor(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("getAllContentInfosBySuffix")
        .values(dict, {"MSISDN", "isSumnum", "contentType"})
        .cdata("contentSuffix", dict->get("contentSuffix"))
        .values(dict, {"contentSortType", "sortDirection", "startNumber", "endNumber", "channelList", "catalogID"})
        .close("getAllContentInfosBySuffix");
    return record(CloudRequestGetAllContentInfosBySuffix, dict, xml.text());
}

std::shared_ptr<HttpParam> Content::createGetOutLink(const DictRef& dict) {
    const Value files = dict->get("RequestContentIdArray");
    const Value folders = dict->get("RequestDirectoryIdArray");
    // One kind of id is enough: a request with folders only or files only goes on, and just the
    // case where both are empty is turned down.
    if (!hasEntries(files) && !hasEntries(folders)) return nullptr;
    ServiceXmlWriter xml("");
    xml.open("getOutLink").open("getOutLinkReq").cdata("account", dict->get("MSISDN"));
    xml.list("coIDLst", files, "item", true);
    // With no folder ids the caIDLst element is written through emptyList instead of list, so
    // files-only requests take a different path here.
    if (hasEntries(folders)) {
        xml.list("caIDLst", folders, "item", true);
    } else {
        xml.emptyList("caIDLst");
    }
    const Value desc = dict->get("RequestContentDesc");
    // A description that is not given is replaced by a string value, so cdata is not handed nil
    // for it.
    xml.cdata("pubType", dict->get("RequestPubType")).cdata("desc", desc.isNil() ? Value("") : desc);
    xml.list("viewerLst", dict->get("RequestViewerArray"), "item").close("getOutLinkReq").close("getOutLink");
    // Share links go to their own address suffix; the other builders rely on record's default,
    // kContentSuffix.
    return record(CloudRequestGetOutLink, dict, xml.text(), kOutLinkSuffix);
}

std::shared_ptr<HttpParam> Content::createDownloadToDiskXmlRequest(const DictRef& dict) {
    ServiceXmlWriter xml;
    xml.open("downloadToDisk").values(dict, {"MSISDN"});
    // The test is for the key, not for entries: without "ctnIDs" the list is skipped, while an
    // empty array under that key still reaches list.
    if (dict->contains("ctnIDs")) xml.list("ctnIDs", dict->get("ctnIDs"), "id");
    xml.values(dict, {"ctlgID", "entryID"}).close("downloadToDisk");
    return record(CloudRequestDownloadToDisk, dict, xml.text());
}

int Content::parseFileInfoXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Content::readFileInfo);
}

// A change of a file returns no data to read, so there is no reader and the result check alone
// gives the status.
int Content::parseUpdateFileXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, nullptr);
}

int Content::parseThumbnailXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Content::readThumbnails);
}

int Content::parseFilesXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Content::readFiles);
}

int Content::parseGetOutLink(const OptionalText& xml, const DictRef& output) {
    std::shared_ptr<TreeXMLDocument> document;
    if (parseDocument(xml, document) != 0) return -1;
    auto root = document->rootElement();
    auto attribute = root->attributeForName(kResultCodeKey);
    // A missing attribute gives no code and so -1, whereas a numeric code other than 0 is returned
    // as it is: "9" comes back as 9.
    const auto code = attribute ? DecimalNumber::parse<int>(attribute->stringValue().value_or("")) : std::nullopt;
    if (!code) return -1;
    if (*code != 0) return *code;
    auto set = ReplyElements::firstChild(ReplyElements::firstChild(root, "getOutLinkRes"), "getOutLinkResSet");
    if (!set) return -1;
    auto links = Array::make();
    for (const auto& one : set->elementsForName("getOutLinkResOne")) {
        auto texts = ReplyElements::firstTexts(one, {"objID", "linkID", "linkUrl"});
        auto link = Dict::make();
        const std::pair<const char*, const char*> keys[] = {{"objID", "ResponseContentObjId"},
                                                            {"linkID", "ResponseContentLinkId"},
                                                            {"linkUrl", "ResponseContentLinkUrl"}};
        // The reply's names are mapped to the caller's keys, and a text that is absent leaves its
        // key out. An entry with only a linkUrl gives a dictionary with just
        // ResponseContentLinkUrl.
        for (const auto& [element, key] : keys) {
            if (texts->contains(element)) link->set(key, texts->get(element));
        }
        links->push(link);
    }
    // The key is the same one createGetOutLink reads the file ids from, so the output must be a
    // different dictionary from the request if those ids are still needed. A set without entries
    // stores an empty array.
    output->set(kLinksKey, links);
    return 0;
}

int Content::parseDownloadToDiskXml(const OptionalText& xml, const DictRef& output) {
    return parseWith(xml, output, &Content::readDownloadToDisk);
}

void Content::parseElementToArray(const TreeXMLElementRef& element, const std::string& key,
                                  const std::string& attrKey, const DictRef& output) {
    const int count = ReplyElements::intAttribute(element, attrKey);
    if (count <= 0) return;
    auto texts = Array::make();
    for (const auto& item : element->elementsForName("item")) {
        // The attribute is an upper limit, not a promise: a count of 2 with five items stores two
        // texts, and a count of 3 with two items also stores two.
        if (texts->size() == static_cast<std::size_t>(count)) break;
        // An item without text is stored as an empty string, so the later texts keep their
        // positions.
        texts->push(item->stringValue().value_or(""));
    }
    output->set(key, texts);
}

std::shared_ptr<HttpParam> Content::record(int type, const DictRef& dict, const std::string& body,
                                           const std::string& urlSuffix) {
    auto param = createHttpParamWithType(type, urlSuffix, dict);
    param->setStrBody(body);
    return param;
}

int Content::parseWith(const OptionalText& xml, const DictRef& output, Reader read) {
    std::shared_ptr<TreeXMLDocument> document;
    const int status = parseRootelement(xml, document, output);
    // The root is touched only after status 0. A null reader ends here too, with the status 0 of
    // the check.
    if (status != 0 || !read) return status;
    return (this->*read)(document->rootElement(), output);
}

int Content::readFileInfo(const TreeXMLElementRef& root, const DictRef& output) {
    auto info = ReplyElements::firstChild(root, "contentInfo");
    if (!info) return -1;
    // The texts are merged into the output beside whatever the result check has put there, not
    // under a key of their own.
    output->merge(*ReplyElements::firstTexts(info, getFileRetKeyArray_));
    return 0;
}

int Content::readThumbnails(const TreeXMLElementRef& root, const DictRef& output) {
    auto array = ReplyElements::firstChild(root, "array");
    if (!array) return -1;
    // A length that is not above 0 is a success with no "array" key, so callers must take the
    // missing key as no thumbnails. Above 0 the length only opens the way: every thbnlURL is read,
    // even if there are more than it says.
    if (ReplyElements::intAttribute(array, "length") <= 0) return 0;
    auto entries = Array::make();
    for (const auto& entry : array->elementsForName("thbnlURL")) {
        auto thumbnail = ReplyElements::firstTexts(entry, {"contentID"});
        // The addresses are stored in the entry's own dictionary, limited by the url element's
        // length attribute. An entry without a url element is still kept, with its contentID if it
        // has one.
        if (auto url = ReplyElements::firstChild(entry, "url")) parseElementToArray(url, "url", "length", thumbnail);
        entries->push(thumbnail);
    }
    output->set("array", entries);
    return 0;
}

int Content::readFiles(const TreeXMLElementRef& root, const DictRef& output) {
    auto result = ReplyElements::firstChild(root, "getDiskResult");
    if (!result) return -1;
    // The count is merged before the list is looked at, so a page without files still reports
    // nodeCount.
    output->merge(*ReplyElements::firstTexts(result, {"nodeCount"}));
    auto list = ReplyElements::firstChild(result, "contentList");
    // The list can be null at this point, so intAttribute has to give 0 or less for a null
    // element; otherwise the loop below would dereference it.
    if (ReplyElements::intAttribute(list, "length") <= 0) return 0;
    auto files = Array::make();
    for (const auto& info : list->elementsForName("contentInfo")) {
        // Listings by type and by suffix both pass through here and are read with one name list,
        // which the constructor builds equal for the two.
        files->push(ReplyElements::firstTexts(info, getFilesByTypeRetKeyArray_));
    }
    output->set("contentList", files);
    return 0;
}

int Content::readDownloadToDisk(const TreeXMLElementRef& root, const DictRef& output) {
    // The last array child is taken here, unlike the other readers, which take the first.
    auto array = ReplyElements::lastChild(root, "array");
    if (!array) return -1;
    auto ids = Array::make();
    for (const auto& child : array->children()) {
        auto text = child->stringValue().value_or("");
        // Children without text are dropped, so the ids can be fewer than the children and do not
        // keep their positions. The element names of the children are not checked.
        if (!text.empty()) ids->push(text);
    }
    output->set(array->name().value_or("array"), ids);
    return 0;
}

// A new type needs an entry here and in parserFor. With only one of them, either no request is
// built or its reply is answered with -1.
Content::Builder Content::builderFor(int type) {
    switch (type) {
        case CloudRequestGetContentInfo: return &Content::createGetFileInfoXmlRequestFor;
        case CloudRequestUpdateContentInfo: return &Content::createUpdateFileXmlRequestFor;
        case CloudRequestGetMutiCtnThbnlURLs: return &Content::createGetThumbnailXmlRequestFor;
        case CloudRequestGetContentInfosByType: return &Content::createGetFilesByTypXmlRequestFor;
        case CloudRequestGetAllContentInfosBySuffix: return &Content::createGetFilesBySufXmlRequestFor;
        case CloudRequestGetOutLink: return &Content::createGetOutLink;
        case CloudRequestDownloadToDisk: return &Content::createDownloadToDiskXmlRequest;
        default: return nullptr;
    }
}

Content::Parser Content::parserFor(int type) {
    switch (type) {
        case CloudRequestGetContentInfo: return &Content::parseFileInfoXml;
        case CloudRequestUpdateContentInfo: return &Content::parseUpdateFileXml;
        case CloudRequestGetMutiCtnThbnlURLs: return &Content::parseThumbnailXml;
        // Both listings reply in the same form, a getDiskResult with a contentList, and so share
        // one parser.
        case CloudRequestGetContentInfosByType: return &Content::parseFilesXml;
        case CloudRequestGetAllContentInfosBySuffix: return &Content::parseFilesXml;
        case CloudRequestGetOutLink: return &Content::parseGetOutLink;
        case CloudRequestDownloadToDisk: return &Content::parseDownloadToDiskXml;
        default: return nullptr;
    }
}

}  // namespace velora::cloud
