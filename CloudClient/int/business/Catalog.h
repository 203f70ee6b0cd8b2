#pragma once

#include <memory>
#include <string>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/business/ServiceXmlWriter.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of cloud folders, types 2000 to 2009 (accepts 2000 to
// 2999): the folder tree, a page of a folder, creating, copying, moving,
// deleting and renaming, the changes after a sync token and the management
// operation that deletes. A success reply that lacks the element its type
// needs is a failure (-1), as is a root without a numeric "resultCode".
// Stateless. A folder page is parsed on the dispatcher's reply reader, the
// rest on the main thread.
class Catalog : public BaseService, public ICloudProtocol {
public:
    static constexpr int CloudRequestGetWholeCatalog = 2000;
    static constexpr int CloudRequestGetDisk = 2001;
    static constexpr int CloudRequestCreatCatalog = 2002;
    static constexpr int CloudRequestCopyContentCatalog = 2003;
    static constexpr int CloudRequestMoveContentCatalog = 2004;
    static constexpr int CloudRequestDelCatalogContent = 2005;
    static constexpr int CloudRequestUpdateCatalogInfo = 2006;
    static constexpr int CloudRequestCreatMultiCatalog = 2007;
    static constexpr int CloudRequestSyncDirFileInfo = 2008;
    static constexpr int CloudRequestMgtVirDirInfo = 2009;
    static constexpr int kLastAcceptedType = 2999;
    static constexpr const char* kCatalogSuffix = "/devapp/ICatalog";
    static constexpr const char* kContentSuffix = "/devapp/IContent";
    // The virtual folder and operation by which the application deletes.
    static constexpr const char* kDeleteVirCatalogID = "66285634895795151661";
    static constexpr int kDeleteOperation = 2;

    bool canHandleReq(int type) override;
    bool respondsToParameterCheck() const override { return true; }
    // Every request passes.
    int parameterCheck(const DictRef& dict, int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;
    // A page of a large folder is megabytes.
    bool parsesOffMainThread(int type) override { return type == CloudRequestGetDisk; }
    // A folder page written to a file, read as parseLsXml reads its text.
    int parseSpooledXml(const SpooledReply& xml, int type, const DictRef& output) override;

    std::shared_ptr<HttpParam> createQueryWholeCatalogXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createLsXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createMkdirXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createCopyXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createMoveXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createRemoveXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createUpdateCatalogInfoXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createMkdirMultiXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createSyncInfoXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createMgtVirDirInfoXmlRequest(const DictRef& dict);

    int parseQueryWholeCatalogXml(const OptionalText& xml, const DictRef& output);
    int parseLsXml(const OptionalText& xml, const DictRef& output);
    int parseMkdirXml(const OptionalText& xml, const DictRef& output);
    int parseCopyXml(const OptionalText& xml, const DictRef& output);
    int parseMoveXml(const OptionalText& xml, const DictRef& output);
    int parseRemoveXml(const OptionalText& xml, const DictRef& output);
    int parseUpdateCatalogInfoXml(const OptionalText& xml, const DictRef& output);
    int parseMkMultiDirXml(const OptionalText& xml, const DictRef& output);
    int parseSyncDirFileInfoXml(const OptionalText& xml, const DictRef& output);
    int parseMgtVirDirInfoXml(const OptionalText& xml, const DictRef& output);

    // "catalogID", "catalogName" and the sub-folders under "childNodeList",
    // to any depth.
    void parseCatalogNode(const TreeXMLElementRef& node, const DictRef& output);
    // One catalog-node dictionary per child element of the list.
    ArrayRef parseCatalogNodeList(const TreeXMLElementRef& list);

private:
    using Builder = std::shared_ptr<HttpParam> (Catalog::*)(const DictRef&);
    using Parser = int (Catalog::*)(const OptionalText&, const DictRef&);

    // The builder and parser of a type of the table; none for another type.
    static Builder builderFor(int type);
    static Parser parserFor(int type);
    using Reader = int (Catalog::*)(const TreeXMLElementRef& root, const DictRef& output);

    // Copy and move differ only in their root element.
    std::shared_ptr<HttpParam> createCopyOrMove(const DictRef& dict, int type, const std::string& root);
    // The record of the body, with the time-out the dictionary asks for.
    std::shared_ptr<HttpParam> record(int type, const DictRef& dict, const ServiceXmlWriter& xml,
                                      const std::string& urlSuffix = kCatalogSuffix);
    // The result check, then the type's reading of a success.
    int parseWith(const OptionalText& xml, const DictRef& output, Reader read);
    int readWholeCatalog(const TreeXMLElementRef& root, const DictRef& output);
    int readMkdir(const TreeXMLElementRef& root, const DictRef& output);
    int readCopy(const TreeXMLElementRef& root, const DictRef& output);
    int readMkMultiDir(const TreeXMLElementRef& root, const DictRef& output);
    int readSyncDirFileInfo(const TreeXMLElementRef& root, const DictRef& output);
    // One dictionary of child texts per entry of the last list element; the
    // key is left out when there is no entry (or, skipping empty entries,
    // no entry with children).
    void parseEntries(const TreeXMLElementRef& parent, const std::string& listName, const std::string& entryName,
                      const std::string& key, bool skipEmpty, const DictRef& output);
};

}  // namespace velora::cloud
