#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of single cloud files, types 3000 to 3006 (accepts
// 3000 to 3999): a file's information and its change, thumbnail addresses,
// files by type and by suffix, share links and downloadToDisk. A success
// reply that lacks the element its type needs is a failure (-1), as is a root
// without a numeric "resultCode". The name lists are fixed at construction;
// main thread.
class Content : public BaseService, public ICloudProtocol {
public:
    static constexpr int CloudRequestGetContentInfo = 3000;
    static constexpr int CloudRequestUpdateContentInfo = 3001;
    static constexpr int CloudRequestGetMutiCtnThbnlURLs = 3002;
    static constexpr int CloudRequestGetContentInfosByType = 3003;
    static constexpr int CloudRequestGetAllContentInfosBySuffix = 3004;
    static constexpr int CloudRequestGetOutLink = 3005;
    static constexpr int CloudRequestDownloadToDisk = 3006;
    static constexpr int kLastAcceptedType = 3999;
    static constexpr const char* kContentSuffix = "/devapp/IContent";
    static constexpr const char* kOutLinkSuffix = "/devapp/IOutLink";
    static constexpr const char* kLinksKey = "RequestContentIdArray";

    Content();

    bool canHandleReq(int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    const std::vector<std::string>& getFileRetKeyArray() const { return getFileRetKeyArray_; }
    const std::vector<std::string>& getFilesByTypeRetKeyArray() const { return getFilesByTypeRetKeyArray_; }
    const std::vector<std::string>& getFilesBySuffixRetKeyArray() const { return getFilesBySuffixRetKeyArray_; }

    std::shared_ptr<HttpParam> createGetFileInfoXmlRequestFor(const DictRef& dict);
    std::shared_ptr<HttpParam> createUpdateFileXmlRequestFor(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetThumbnailXmlRequestFor(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetFilesByTypXmlRequestFor(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetFilesBySufXmlRequestFor(const DictRef& dict);
    // Nothing when neither a file id nor a folder id is given.
    std::shared_ptr<HttpParam> createGetOutLink(const DictRef& dict);
    std::shared_ptr<HttpParam> createDownloadToDiskXmlRequest(const DictRef& dict);

    int parseFileInfoXml(const OptionalText& xml, const DictRef& output);
    int parseUpdateFileXml(const OptionalText& xml, const DictRef& output);
    int parseThumbnailXml(const OptionalText& xml, const DictRef& output);
    int parseFilesXml(const OptionalText& xml, const DictRef& output);
    // Reads its result code on its own: a failure leaves the dictionary untouched.
    int parseGetOutLink(const OptionalText& xml, const DictRef& output);
    int parseDownloadToDiskXml(const OptionalText& xml, const DictRef& output);

    // The texts of the first n item children of the element, n being its own
    // attribute of that name; nothing stored when n is not above 0.
    void parseElementToArray(const TreeXMLElementRef& element, const std::string& key, const std::string& attrKey,
                             const DictRef& output);

private:
    using Builder = std::shared_ptr<HttpParam> (Content::*)(const DictRef&);
    using Parser = int (Content::*)(const OptionalText&, const DictRef&);

    // The builder and parser of a type of the table; none for another type.
    static Builder builderFor(int type);
    static Parser parserFor(int type);
    using Reader = int (Content::*)(const TreeXMLElementRef& root, const DictRef& output);

    std::vector<std::string> getFileRetKeyArray_;
    std::vector<std::string> getFilesByTypeRetKeyArray_;
    std::vector<std::string> getFilesBySuffixRetKeyArray_;

    // The record of the body, with the time-out the dictionary asks for.
    std::shared_ptr<HttpParam> record(int type, const DictRef& dict, const std::string& body,
                                      const std::string& urlSuffix = kContentSuffix);
    int parseWith(const OptionalText& xml, const DictRef& output, Reader read);
    int readFileInfo(const TreeXMLElementRef& root, const DictRef& output);
    int readThumbnails(const TreeXMLElementRef& root, const DictRef& output);
    int readFiles(const TreeXMLElementRef& root, const DictRef& output);
    int readDownloadToDisk(const TreeXMLElementRef& root, const DictRef& output);
};

}  // namespace velora::cloud
