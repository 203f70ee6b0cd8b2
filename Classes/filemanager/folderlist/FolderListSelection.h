#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

// The rows ticked in the folder list's multi-select mode. A tick is keyed by
// the row's section but remembers the item it shows, so that a refresh that
// moves the rows can find each item again.
class FolderListSelection {
public:
    struct Item {
        bool isFolder = false;
        std::string id;
        bool operator==(const Item&) const = default;
    };

    void tick(int section, Item item) { bySection_[section] = std::move(item); }
    void untick(int section) { bySection_.erase(section); }
    void clear() { bySection_.clear(); }

    bool empty() const { return bySection_.empty(); }
    std::size_t size() const { return bySection_.size(); }
    bool isTicked(int section) const { return bySection_.count(section) != 0; }
    bool holdsFolder() const;
    // The ticked sections, ascending.
    std::vector<int> sections() const;
    const std::map<int, Item>& bySection() const { return bySection_; }

    // Keys each tick by the first of `count` sections whose item is its
    // item now, and drops the ticks whose item is gone.
    void follow(int count, const std::function<Item(int section)>& itemAt);

private:
    std::map<int, Item> bySection_;
};

}  // namespace velora::app
