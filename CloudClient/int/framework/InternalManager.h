#pragma once

#include <memory>
#include <vector>

#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The ordered chain of service handlers; the order decides which handler wins
// a type. Filled once at start-up and read-only after that, so the searches
// take no lock.
class InternalManager : public ICloudProtocol {
public:
    static constexpr const char* kCreateFailedLog = "InternalManager create http param failed.";

    void registerRequestHandler(std::shared_ptr<ICloudProtocol> handler);

    // Every type: the chain decides per handler.
    bool canHandleReq(int type) override;
    bool respondsToParameterCheck() const override { return true; }
    // The first handler that accepts the type decides alone; 0 without one.
    int parameterCheck(const DictRef& dict, int type) override;
    // The first record an accepting handler builds.
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    // The first accepting handler parses; -1 without one.
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;
    // As the first accepting handler says; false without one.
    bool parsesOffMainThread(int type) override;
    // The first accepting handler parses; -1 without one.
    int parseSpooledXml(const SpooledReply& xml, int type, const DictRef& output) override;

private:
    std::vector<std::shared_ptr<ICloudProtocol>> arrayRequestHandler_;

    // The first registered handler that accepts `type`, or null.
    ICloudProtocol* firstHandlerFor(int type) const;
};

}  // namespace velora::cloud
