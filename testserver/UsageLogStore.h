#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's store of usage-statistics records: each accepted
// "recordOprLogEx" batch adds its items, one record of element texts each.
// A batch whose announced length differs from its items, or with an item
// that is not XML, is refused whole. Every member may be called from any
// thread.
class UsageLogStore {
public:
    static constexpr const char* kRootName = "recordOprLogEx";
    static constexpr int kMalformedBatch = 9310;
    static constexpr int kRefusedBatch = 9311;

    // The reply to the request.
    std::string recordOprLogEx(const XmlRequest& request);
    std::vector<XmlRequest::Record> records() const;
    // The next batch is refused with kRefusedBatch and nothing of it kept.
    void refuseNextBatch();

private:
    mutable std::mutex mutex_;
    std::vector<XmlRequest::Record> records_;
    bool refuseNext_ = false;
};

}  // namespace velora::testserver
