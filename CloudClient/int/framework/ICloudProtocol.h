#pragma once

#include <memory>

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/SpooledReply.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

class HttpParam;

// A service handler: it accepts a block of request types, builds the request
// record of each and parses its reply. The parameter check is optional; a
// handler that has one says so through respondsToParameterCheck().
// Called on the thread that posts (building) and on the main thread (parsing),
// or, for a type whose parsing touches nothing but its text and output, on
// the dispatcher's reply reader.
class ICloudProtocol {
public:
    virtual ~ICloudProtocol() = default;

    // Nothing when the handler builds no request for the type.
    virtual std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) = 0;
    virtual bool canHandleReq(int type) = 0;
    // Fills output from the reply text and returns the reply status.
    virtual int parseXml(const OptionalText& xml, int type, const DictRef& output) = 0;

    // Whether the type's reply may be parsed off the main thread; a large
    // reply then leaves the main loop free while it is read. Such a reply is
    // written to a file as it arrives and read from there (parseSpooledXml),
    // so that it is never held in memory whole.
    virtual bool parsesOffMainThread(int /*type*/) { return false; }
    // parseXml of a reply written to a file; only types parsed off the main
    // thread come here.
    virtual int parseSpooledXml(const SpooledReply& /*xml*/, int /*type*/, const DictRef& /*output*/) { return -1; }

    virtual bool respondsToParameterCheck() const { return false; }
    // 0 when the request may go out, otherwise the status the post returns.
    virtual int parameterCheck(const DictRef& /*dict*/, int /*type*/) { return 0; }
};

}  // namespace velora::cloud
