#pragma once

#include <string>
#include <vector>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of sharing with other subscribers: the fifteen requests
// 12001 to 12015 to the cloud server's "/devapp/IShare", each an XML body of
// plain elements and counted lists built from the request dictionary, and
// their replies read into texts, records and lists. Type 12900 runs the reply
// reader of 12014 over the resource "sample.xml" and builds no request.
// Accepts 12000 to 12999. Runs on the main thread.
class Share : public BaseService, public ICloudProtocol {
public:
    static constexpr int CloudRequestGetUnreadShareSum = 12001;
    static constexpr int CloudRequestGetUnreadCollabSum = 12002;
    static constexpr int CloudRequestAddContentCatalogShare = 12003;
    static constexpr int CloudRequestSetShareStatus = 12004;
    static constexpr int CloudRequestCancelShareToUser = 12005;
    static constexpr int CloudRequestGetShareToOther = 12006;
    static constexpr int CloudRequestDeleteShare = 12007;
    static constexpr int CloudRequestModShare = 12008;
    static constexpr int CloudRequestGetShareToMeByTime = 12009;
    static constexpr int CloudRequestGetShareToMeByUser = 12010;
    static constexpr int CloudRequestGetShareToMeUserList = 12011;
    static constexpr int CloudRequestCancelShare = 12012;
    static constexpr int CloudRequestGetShareToOtherUserList = 12013;
    static constexpr int CloudRequestGetMultiObjectShareInfoList = 12014;
    static constexpr int CloudRequestCopyShared = 12015;
    static constexpr int CloudRequestResultParserTest = 12900;
    static constexpr int kFirstAcceptedType = 12000;
    static constexpr int kLastAcceptedType = 12999;

    static constexpr const char* kUrlSuffix = "/devapp/IShare";
    static constexpr const char* kSampleResource = "sample.xml";
    static constexpr const char* kSampleLog = "Result Dicitonary = <<<%@>>>";

    // The sample for 12900 is looked up here; the program's own folder at first.
    Share();
    void setResourceDirectory(std::string directory) { resourceDirectory_ = std::move(directory); }

    bool canHandleReq(int type) override;
    bool respondsToParameterCheck() const override { return true; }
    int parameterCheck(const DictRef& dict, int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    void resultParserTest(const DictRef& dict);

private:
    struct Field;
    struct Request;
    using Reader = int (Share::*)(const TreeXMLElementRef& root, const DictRef& output);

    std::string resourceDirectory_;

    static const Request* requestOf(int type);
    std::shared_ptr<HttpParam> build(const Request& request, const DictRef& dict);
    static std::string body(const Request& request, const DictRef& dict);

    int read(const OptionalText& xml, Reader reader, const DictRef& output);
    int readNothing(const TreeXMLElementRef& root, const DictRef& output);
    int readInt(const TreeXMLElementRef& root, const DictRef& output);
    int readShareItemSet(const TreeXMLElementRef& root, const DictRef& output);
    int readShareToMe(const TreeXMLElementRef& root, const DictRef& output);
    int readDonatorList(const TreeXMLElementRef& root, const DictRef& output);
    int readTextArray(const TreeXMLElementRef& root, const DictRef& output);
    int readShareObjectRights(const TreeXMLElementRef& root, const DictRef& output);
    // The last child of that name, or nothing (logged).
    static TreeXMLElementRef container(const TreeXMLElementRef& root, const std::string& name);
};

}  // namespace velora::cloud
