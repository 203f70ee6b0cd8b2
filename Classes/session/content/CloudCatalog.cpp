/*
 * Builds a folder tree from nested reply dictionaries and searches it by name, both by recursion
 * from the node given.
 */
#include "Classes/session/content/CloudCatalog.h"

#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

CloudCatalog::Ref CloudCatalog::wholeCatalog(const Dict& node) {
    auto catalog = std::make_shared<CloudCatalog>();
    const Value id = node.get("catalogID");
    const Value name = node.get("catalogName");
    if (id.isString()) catalog->setCatalogID(id.string());
    if (name.isString()) catalog->setCatalogName(ContentModel::redecodedName(name.string()));
    if (const ArrayRef children = node.get("childNodeList").array()) {
        for (const Value& child : *children) {
            // A child that is not a dictionary is skipped, and the others keep their order.
            if (const DictRef childNode = child.dict()) catalog->subCatalogs_.push_back(wholeCatalog(*childNode));
        }
    }
    return catalog;
}

CloudCatalog::Ref CloudCatalog::catalogByName(const Ref& node, const std::string& name) {
    if (!node) return nullptr;
    // A node without a name matches nothing, not even an empty search text.
    if (node->catalogName_ == name) return node;
    for (const Ref& child : node->subCatalogs_) {
        // If A holds B and then X, and B holds another X, the one inside B is found first.
        if (Ref found = catalogByName(child, name)) return found;
    }
    return nullptr;
}

}  // namespace velora::app
