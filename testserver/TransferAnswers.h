#pragma once

#include <string>

#include "testserver/CloudAnswers.h"
#include "testserver/CloudAddresses.h"
#include "testserver/CloudStore.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's upload and download interface: upload tasks (with
// instant completion of files the disk already holds), their state and
// deletion, download addresses and offline-download tasks, from the store.
class TransferAnswers {
public:
    TransferAnswers(CloudStore& store, const CloudAddresses& addresses) : store_(store), addresses_(addresses) {}

    void addTo(CloudAnswers& answers);

    std::string pcUploadFileRequest(const XmlRequest& request);
    std::string syncUploadTaskInfo(const XmlRequest& request);
    std::string delUploadTask(const XmlRequest& request);
    std::string downloadRequest(const XmlRequest& request);
    std::string addOffLineTask(const XmlRequest& request);
    // Tasks in the state given by "status" (every task for none or a
    // negative one), numbered from 1 between startNumber and endNumber.
    std::string getOffLine(const XmlRequest& request);
    std::string updateOffLineTask(const XmlRequest& request);

    static const std::vector<std::string>& offlineFields();

private:
    CloudStore& store_;
    const CloudAddresses& addresses_;
};

}  // namespace velora::testserver
