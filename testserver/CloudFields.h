#pragma once

#include <string>

#include "testserver/CloudAddresses.h"
#include "testserver/CloudStore.h"
#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The elements by which the loopback service describes a folder, a file and
// a folder tree in its replies, shared by the catalog and content answers.
class CloudFields {
public:
    explicit CloudFields(const CloudAddresses& addresses) : addresses_(addresses) {}

    // A "catalogInfo" element.
    std::string catalogInfo(const CloudStore::Catalog& catalog, const CloudStore& store) const;
    // A "contentInfo" element.
    std::string contentInfo(const CloudStore::Content& content) const;
    // A "catalogNode" element with its sub-folders, to any depth.
    std::string catalogNode(const CloudStore::CatalogNode& node) const;
    std::string catalogList(const std::string& name, const std::vector<CloudStore::Catalog>& catalogs,
                            const CloudStore& store) const;
    std::string contentList(const std::string& name, const std::vector<CloudStore::Content>& contents) const;

private:
    const CloudAddresses& addresses_;
};

}  // namespace velora::testserver
