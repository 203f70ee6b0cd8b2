/*
 * Builds the XML elements that describe folders, files and folder trees. The list methods wrap the
 * single-element methods, so an entry looks the same in a listing, a sync reply or a creation
 * reply. Nothing is stored besides the reference to the addresses, which must outlive this object;
 * a folder's level is worked out from the store on each call.
 */
#include "testserver/CloudFields.h"

#include <numeric>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kTagSeparator = ",";

// Counts the ancestors the store knows. A folder whose parent id is unknown to the store has level
// 0, its child 1 and its grandchild 2. The walk ends only at such an unknown parent, so the parent
// chain must not form a loop.
int depth(const CloudStore::Catalog& catalog, const CloudStore& store) {
    int level = 0;
    for (auto parent = store.catalog(catalog.parentCatalogID); parent; parent = store.catalog(parent->parentCatalogID)) {
        ++level;
    }
    return level;
}

std::string joined(const std::vector<std::string>& texts) {
    // The fold below starts from the first text and would read past an empty list. With the tags
    // "a", "b" and "c" the result is "a,b,c", with no separator at either end.
    if (texts.empty()) return {};
    return std::accumulate(std::next(texts.begin()), texts.end(), texts.front(),
                           [](const std::string& all, const std::string& one) { return all + kTagSeparator + one; });
}

}  // namespace

std::string CloudFields::catalogInfo(const CloudStore::Catalog& catalog, const CloudStore& store) const {
    return XmlReply::record("catalogInfo", {{"catalogID", catalog.catalogID},
                                            {"catalogName", catalog.catalogName},
                                            {"parentCatalogID", catalog.parentCatalogID},
                                            {"catalogLevel", std::to_string(depth(catalog, store))},
                                            {"isSystem", catalog.isSystem ? "1" : "0"},
                                            {"createTime", catalog.createTime},
                                            {"updateTime", catalog.updateTime}});
}

std::string CloudFields::contentInfo(const CloudStore::Content& content) const {
    // Only pictures and videos get thumbnail addresses; other kinds still carry both elements,
    // with empty text.
    const bool hasThumbnail = content.contentType == CloudContentKind::kImage || content.contentType == CloudContentKind::kVideo;
    const std::string thumbnail = hasThumbnail ? addresses_.thumbnail(content.contentID) : std::string();
    // Both addresses name the same thumbnail path and differ only in the size query, which the
    // thumbnail route reads to choose the box.
    const std::string small = hasThumbnail ? thumbnail + "?size=small" : std::string();
    const std::string big = hasThumbnail ? thumbnail + "?size=big" : std::string();
    return XmlReply::record("contentInfo", {{"contentID", content.contentID},
                                            {"digest", content.digest},
                                            {"contentName", content.contentName},
                                            {"parentCatalogId", content.parentCatalogID},
                                            {"contentSize", std::to_string(content.contentSize)},
                                            {"contentDesc", content.contentDesc},
                                            {"contentType", std::to_string(content.contentType)},
                                            {"contentTAGList", joined(content.tags)},
                                            {"thumbnailURL", small},
                                            {"bigthumbnailURL", big},
                                            {"presentURL", addresses_.download(content.contentID)},
                                            {"uploadTime", content.uploadTime},
                                            {"updateTime", content.updateTime},
                                            {"contentSuffix", content.contentSuffix}});
}

// Calls itself for each sub-folder, so the XML nests as deep as the tree does.
std::string CloudFields::catalogNode(const CloudStore::CatalogNode& node) const {
    std::string children;
    // A folder without sub-folders gets no childNodeList element at all, rather than an empty one.
    if (!node.children.empty()) {
        std::vector<std::string> nodes;
        for (const auto& child : node.children) nodes.push_back(catalogNode(child));
        children = XmlReply::list("childNodeList", nodes);
    }
    return XmlReply::record("catalogNode", {{"catalogID", node.catalogID}, {"catalogName", node.catalogName}},
                            children);
}

std::string CloudFields::catalogList(const std::string& name, const std::vector<CloudStore::Catalog>& catalogs,
                                     const CloudStore& store) const {
    std::vector<std::string> entries;
    // The store is passed along because each folder's level is counted by walking up its parents
    // there.
    for (const auto& catalog : catalogs) entries.push_back(catalogInfo(catalog, store));
    return XmlReply::list(name, entries);
}

std::string CloudFields::contentList(const std::string& name, const std::vector<CloudStore::Content>& contents) const {
    std::vector<std::string> entries;
    for (const auto& content : contents) entries.push_back(contentInfo(content));
    return XmlReply::list(name, entries);
}

}  // namespace velora::testserver
