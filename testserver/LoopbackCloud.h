#pragma once

#include <string>

#include "testserver/CatalogAnswers.h"
#include "testserver/CloudAddresses.h"
#include "testserver/CloudAnswers.h"
#include "testserver/CloudFields.h"
#include "testserver/CloudStore.h"
#include "testserver/ContentAnswers.h"
#include "testserver/TransferAnswers.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback cloud disk of one user without its HTTP: the store and the
// catalog, content and transfer answers over it, joined in one table of
// answers by request root. The HTTP side routes request bodies to answer().
class LoopbackCloud {
public:
    LoopbackCloud(CloudAddresses::BaseUrl baseUrl, std::string userID = CloudStore::kDefaultUserID);
    LoopbackCloud(const LoopbackCloud&) = delete;
    LoopbackCloud& operator=(const LoopbackCloud&) = delete;

    CloudStore& store() { return store_; }
    const CloudAddresses& addresses() const { return addresses_; }
    const CloudAnswers& answers() const { return answers_; }
    std::string answer(const std::string& body) const { return answers_.answer(body); }

private:
    CloudStore store_;
    CloudAddresses addresses_;
    CloudFields fields_;
    CatalogAnswers catalogs_;
    ContentAnswers contents_;
    TransferAnswers transfers_;
    CloudAnswers answers_;
};

}  // namespace velora::testserver
