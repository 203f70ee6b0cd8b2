/*
 * Joins the store, its addresses and the answer groups into one table. The members are declared in
 * dependency order, since each takes references to earlier ones.
 */
#include "testserver/LoopbackCloud.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

LoopbackCloud::LoopbackCloud(CloudAddresses::BaseUrl baseUrl, std::string userID)
    : store_(std::move(userID)),
      addresses_(std::move(baseUrl)),
      fields_(addresses_),
      catalogs_(store_, fields_),
      contents_(store_, fields_, addresses_),
      transfers_(store_, addresses_) {
    catalogs_.addTo(answers_);
    contents_.addTo(answers_);
    transfers_.addTo(answers_);
}

}  // namespace velora::testserver
