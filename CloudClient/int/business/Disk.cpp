/*
 * Asks for the size and free space of the cloud disk and reads the answer. Only one request type
 * is built and parsed: createXmlRequest leads to a body with a single account element, and
 * parseXml leads to a reading of the result code followed by either the sizes or a description.
 * Nothing is kept between the two calls.
 */
#include "CloudClient/int/business/Disk.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "formats/xml/TreeXMLElement.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

bool Disk::canHandleReq(int type) {
    ZZLOG_INFO("Begin: type is [%d].", type);
    // Being accepted does not mean being supported: for a type in this range other than
    // CloudRequestGetDiskInfo, createXmlRequest returns null and parseXml returns -1.
    const bool accepted = type >= CloudRequestGetDiskInfo && type <= kLastAcceptedType;
    if (accepted) {
        ZZLOG_INFO(" Can handle, type is [%d].", type);
    } else {
        ZZLOG_INFO(" Can not handle, type is [%d].", type);
    }
    return accepted;
}

// The dictionary goes to the builder as it is, and the builder calls get on it, so it must not be
// null.
std::shared_ptr<HttpParam> Disk::createXmlRequest(const DictRef& dict, int type) {
    ZZLOG_INFO("Begin: type is [%d] and request dictionary is [%@].", type, LogMask::value(dict));
    if (type != CloudRequestGetDiskInfo) return nullptr;
    auto param = createGetDiskInfoXmlRequest(dict);
    ZZLOG_INFO("FILE:[%s] LINE:[%d] FUNC:[%s] with type [%d] End.", __FILE__, __LINE__, __func__, type);
    return param;
}

int Disk::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ZZLOG_INFO(" Begin: type is [%d].", type);
    return type == CloudRequestGetDiskInfo ? parseGetDiskInfoXml(xml, output) : -1;
}

std::shared_ptr<HttpParam> Disk::createGetDiskInfoXmlRequest(const DictRef& dict) {
    ZZLOG_INFO(" Begin.");
    auto param = createHttpParamWithType(CloudRequestGetDiskInfo, kUrlSuffix, dict);
    auto root = TreeXMLNode::elementWithName(kRootName);
    // The same constant names the element and the dictionary key, so changing it changes both the
    // body sent and what the caller must supply.
    root->addChild(*TreeXMLNode::elementWithNameStringValue(kMSISDNKey, bodyText(dict->get(kMSISDNKey))));
    param->setStrBody(serialize(root));
    ZZLOG_INFO("request xml = %@", LogMask::body(param->strBody()));
    ZZLOG_VERBOSE("Body = %@", LogMask::body(param->strBody()));
    ZZLOG_INFO(" End.");
    return param;
}

int Disk::parseGetDiskInfoXml(const OptionalText& xml, const DictRef& output) {
    ZZLOG_INFO(" Begin.");
    ZZLOG_INFO("response xml = %@", LogMask::body(xml));
    ZZLOG_VERBOSE("response Xml = %@", LogMask::body(xml));
    std::shared_ptr<TreeXMLDocument> document;
    // A reply that cannot be parsed ends here with -1, before anything is written to the output.
    if (parseDocument(xml, document) != 0) return -1;
    auto root = document->rootElement();
    const int status = readResultCode(root, output);
    if (status != 0) {
        getXmlNode(root, output, kDescKey);
        if (output->contains(kDescKey)) ZZLOG_INFO("description = %@", output->get(kDescKey));
    } else if (auto diskInfo = firstChild(root, kDiskInfoName)) {
        getXmlNode(diskInfo, output, kFreeDiskSizeKey);
        getXmlNode(diskInfo, output, kDiskSizeKey);
        ZZLOG_INFO("reslutcode =%@ , freeSize = %@ , diskSize = %@ ", output->get(kResultCodeKey),
                   output->get(kFreeDiskSizeKey), output->get(kDiskSizeKey));
    }
    ZZLOG_VERBOSE("dictionary = %@", LogMask::value(output));
    ZZLOG_INFO(" End.");
    return status;
}

// A missing child or one without text leaves the key as it was, so a value already in the output
// under that key stays.
void Disk::getXmlNode(const TreeXMLElementRef& element, const DictRef& output, const std::string& key) {
    if (auto child = firstChild(element, key)) {
        if (auto text = child->stringValue()) output->set(key, *text);
    }
}

}  // namespace velora::cloud
