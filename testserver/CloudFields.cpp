#include "testserver/CloudFields.h"

#include <numeric>

namespace {

constexpr const char* kTagSeparator = ",";

int depth(const CloudStore::Catalog& catalog, const CloudStore& store) {
    int level = 0;
    for (auto parent = store.catalog(catalog.parentCatalogID); parent; parent = store.catalog(parent->parentCatalogID)) {
        ++level;
    }
    return level;
}

std::string joined(const std::vector<std::string>& texts) {
    if (texts.empty()) return {};
    return std::accumulate(std::next(texts.begin()), texts.end(), texts.front(),
                           [](const std::string& all, const std::string& one) { return all + kTagSeparator + one; });
}

}  // namespace

void CloudFields::catalogFields(ReplyXml& reply, const CloudStore::Catalog& catalog, const CloudStore& store) const {
    reply.add("catalogID", catalog.catalogID)
        .add("catalogName", catalog.catalogName)
        .add("parentCatalogID", catalog.parentCatalogID)
        .add("catalogLevel", std::to_string(depth(catalog, store)))
        .add("isSystem", catalog.isSystem ? "1" : "0")
        .add("createTime", catalog.createTime)
        .add("updateTime", catalog.updateTime);
}

void CloudFields::catalogInfo(ReplyXml& reply, const CloudStore::Catalog& catalog, const CloudStore& store) const {
    reply.open(kCatalogInfo);
    catalogFields(reply, catalog, store);
    reply.close(kCatalogInfo);
}

void CloudFields::contentFields(ReplyXml& reply, const CloudStore::Content& content) const {
    const bool picture = content.contentType == CloudStore::kImage;
    const std::string thumbnail = picture ? addresses_.thumbnail(content.contentID) : std::string();
    reply.add("contentID", content.contentID)
        .add("digest", content.digest)
        .add("contentName", content.contentName)
        .add("parentCatalogId", content.parentCatalogID)
        .add("contentSize", std::to_string(content.contentSize))
        .add("contentDesc", content.contentDesc)
        .add("contentType", std::to_string(content.contentType))
        .add("contentTAGList", joined(content.tags))
        .add("thumbnailURL", thumbnail)
        .add("bigthumbnailURL", thumbnail)
        .add("presentURL", addresses_.download(content.contentID))
        .add("uploadTime", content.uploadTime)
        .add("updateTime", content.updateTime)
        .add("contentSuffix", content.contentSuffix);
}

void CloudFields::contentInfo(ReplyXml& reply, const CloudStore::Content& content) const {
    reply.open(kContentInfo);
    contentFields(reply, content);
    reply.close(kContentInfo);
}

void CloudFields::catalogNode(ReplyXml& reply, const CloudStore::CatalogNode& node) const {
    reply.open(kCatalogNode).add("catalogID", node.catalogID).add("catalogName", node.catalogName);
    if (!node.children.empty()) {
        reply.openList("childNodeList", node.children.size());
        for (const auto& child : node.children) catalogNode(reply, child);
        reply.close("childNodeList");
    }
    reply.close(kCatalogNode);
}
