#pragma once

#include "testserver/CloudAddresses.h"
#include "testserver/CloudStore.h"
#include "testserver/ReplyXml.h"

// The elements by which the loopback service describes a folder, a file and
// a folder tree in its replies, shared by the catalog and content answers.
class CloudFields {
public:
    static constexpr const char* kCatalogInfo = "catalogInfo";
    static constexpr const char* kContentInfo = "contentInfo";
    static constexpr const char* kCatalogNode = "catalogNode";

    explicit CloudFields(const CloudAddresses& addresses) : addresses_(addresses) {}

    // The fields of a folder, without the enclosing element.
    void catalogFields(ReplyXml& reply, const CloudStore::Catalog& catalog, const CloudStore& store) const;
    void catalogInfo(ReplyXml& reply, const CloudStore::Catalog& catalog, const CloudStore& store) const;
    void contentFields(ReplyXml& reply, const CloudStore::Content& content) const;
    void contentInfo(ReplyXml& reply, const CloudStore::Content& content) const;
    // A folder with its sub-folders, to any depth.
    void catalogNode(ReplyXml& reply, const CloudStore::CatalogNode& node) const;

private:
    const CloudAddresses& addresses_;
};
