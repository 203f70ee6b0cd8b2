#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

// Where the first node of each id sits in a folder's list of nodes, so that a
// page of a large folder merges in time linear in its entries. Made on the
// first lookup in a long list and extended as nodes are appended; a list
// changed in any other way must be forgotten before the next lookup.
template <class Node>
class NodeIDIndex {
public:
    using NodeRef = std::shared_ptr<Node>;
    using IDOf = const std::string& (Node::*)() const;

    explicit NodeIDIndex(IDOf idOf) : idOf_(idOf) {}

    // The first node of the list with that id, or nullptr.
    NodeRef find(const std::vector<NodeRef>& nodes, const std::string& id) {
        if (nodes.size() <= kScannedSize) return scan(nodes, id);
        NodeRef found = indexed(nodes, id);
        if (found && idOf(*found) != id) {
            forget();
            found = indexed(nodes, id);
        }
        return found;
    }

    void forget() {
        positions_.clear();
        indexed_ = 0;
    }

    // How many nodes were read into the index since it was made: a merge that
    // rebuilt it per entry reads the list again and again.
    std::size_t nodesRead() const { return nodesRead_; }

private:
    // Short lists are scanned: the index would cost more than it saves.
    static constexpr std::size_t kScannedSize = 16;

    IDOf idOf_;
    std::unordered_map<std::string, std::size_t> positions_;
    std::size_t indexed_ = 0;
    std::size_t nodesRead_ = 0;

    const std::string& idOf(const Node& node) const { return (node.*idOf_)(); }

    NodeRef scan(const std::vector<NodeRef>& nodes, const std::string& id) const {
        for (const NodeRef& node : nodes) {
            if (idOf(*node) == id) return node;
        }
        return nullptr;
    }

    NodeRef indexed(const std::vector<NodeRef>& nodes, const std::string& id) {
        if (indexed_ > nodes.size()) forget();
        for (; indexed_ < nodes.size(); ++indexed_, ++nodesRead_) positions_.try_emplace(idOf(*nodes[indexed_]), indexed_);
        const auto found = positions_.find(id);
        return found == positions_.end() ? nullptr : nodes[found->second];
    }
};

}  // namespace velora::app
