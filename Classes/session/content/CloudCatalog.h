#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One folder of the tree a whole-catalog reply describes, with its
// sub-folders in reply order. One thread at a time.
class CloudCatalog {
public:
    using Ref = std::shared_ptr<CloudCatalog>;

    // The tree of a node dictionary ("catalogID", "catalogName" re-decoded as
    // content names are, "childNodeList" of nodes of the same form).
    static Ref wholeCatalog(const Dict& node);
    // The node itself when its name is `name`, else the first match among
    // its children, depth first; null when none.
    static Ref catalogByName(const Ref& node, const std::string& name);

    const std::optional<std::string>& catalogID() const { return catalogID_; }
    void setCatalogID(std::optional<std::string> id) { catalogID_ = std::move(id); }
    const std::optional<std::string>& catalogName() const { return catalogName_; }
    void setCatalogName(std::optional<std::string> name) { catalogName_ = std::move(name); }
    std::vector<Ref>& subCatalogs() { return subCatalogs_; }
    const std::vector<Ref>& subCatalogs() const { return subCatalogs_; }

private:
    std::optional<std::string> catalogID_;
    std::optional<std::string> catalogName_;
    std::vector<Ref> subCatalogs_;
};

}  // namespace velora::app
