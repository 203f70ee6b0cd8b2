#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testserver/CloudStore.h"
#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// What the loopback makes of a listing's parameters (the client passes them
// through unread). contentType: 0 or empty every file, 1, 2, 3, 5, 13 that
// type, 10 every document type; folders are listed whatever the type.
// filterType: 0 or empty folders and files, 1 folders only, 2 files only.
// catalogSortType, contentSortType: empty or -1 order added, 0 name (by its
// UTF-8 bytes), 1 size (files), 2 update time. sortDirection: 1 or empty
// ascending, 0 descending; it turns a sort key, never the order added. startNumber, endNumber: 1-based, both included; a
// start below 1 means the first, an end below 1 the last. A value that is not
// a number counts as empty. Ties keep the order added; folders come first.
class ListingParameters {
public:
    enum Sort : int { kOrderAdded = -1, kByName = 0, kBySize = 1, kByUpdateTime = 2 };

    static ListingParameters of(const XmlRequest& request);

    // The entries of the page that the parameters choose, and their total.
    CloudStore::Page chosen(std::vector<CloudStore::Catalog> catalogs, std::vector<CloudStore::Content> contents) const;
    std::int64_t contentType = 0;
    std::int64_t filterType = 0;
    std::int64_t catalogSort = kOrderAdded;
    std::int64_t contentSort = kOrderAdded;
    bool ascending = true;
    std::int64_t first = 1;
    std::int64_t last = 0;

private:
    static std::optional<std::int64_t> numberOf(const std::string& text);
    bool typeMatches(int type) const;
    void sortContents(std::vector<CloudStore::Content>& contents) const;
};

}  // namespace velora::testserver
