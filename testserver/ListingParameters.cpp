/*
 * Reads a listing request's parameters and applies them to the folders and files of a store. of()
 * turns texts into numbers with a fallback for each, and chosen() then filters, sorts and cuts out
 * the page, in that order, so that startNumber and endNumber count entries that passed the
 * filters.
 */
#include "testserver/ListingParameters.h"

#include <algorithm>
#include <charconv>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

// Stable sort by a key, in either direction; ties keep the order added.
template <class Entry, class Key>
void sortBy(std::vector<Entry>& entries, bool ascending, Key key) {
    // Descending order swaps the operands instead of reversing the result, so entries with equal
    // keys still keep the order added.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

}  // namespace

std::optional<std::int64_t> ListingParameters::numberOf(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be one number within 64 bits: "12" is accepted, while "12x", "+5" and
    // an empty text yield nothing.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

ListingParameters ListingParameters::of(const XmlRequest& request) {
    ListingParameters parameters;
    const auto read = [&](const char* name, std::int64_t fallback) {
        // Text that numberOf() rejects takes the fallback, so a malformed parameter never fails
        // the request.
        return numberOf(request.text(name)).value_or(fallback);
    };
    parameters.contentType = read("contentType", 0);
    parameters.filterType = read("filterType", 0);
    parameters.catalogSort = read("catalogSortType", kOrderAdded);
    parameters.contentSort = read("contentSortType", kOrderAdded);
    parameters.ascending = read("sortDirection", 1) != 0;
    parameters.first = read("startNumber", 1);
    parameters.last = read("endNumber", 0);
    return parameters;
}

bool ListingParameters::typeMatches(int type) const {
    if (contentType == 0) return true;
    // The group type covers documents and e-books; other nonzero values must equal the file's
    // type.
    if (contentType == CloudStore::kAllDocuments) return type == CloudContentKind::kDocument || type == CloudContentKind::kEBook;
    return type == contentType;
}

void ListingParameters::sortContents(std::vector<CloudStore::Content>& contents) const {
    using Content = CloudStore::Content;
    // A value that matches none of these tests, such as kOrderAdded, leaves the order untouched.
    if (contentSort == kByName) sortBy(contents, ascending, [](const Content& c) { return c.contentName; });
    if (contentSort == kBySize) sortBy(contents, ascending, [](const Content& c) { return c.contentSize; });
    if (contentSort == kByUpdateTime) sortBy(contents, ascending, [](const Content& c) { return c.updateTime; });
}

CloudStore::Page ListingParameters::chosen(std::vector<CloudStore::Catalog> catalogs,
                                           std::vector<CloudStore::Content> contents) const {
    using Catalog = CloudStore::Catalog;
    if (filterType == 2) catalogs.clear();
    if (filterType == 1) contents.clear();
    std::erase_if(contents, [&](const CloudStore::Content& c) { return !typeMatches(c.contentType); });
    // Folders have no size key, so kBySize leaves them in the order added while files are sorted.
    if (catalogSort == kByName) sortBy(catalogs, ascending, [](const Catalog& c) { return c.catalogName; });
    if (catalogSort == kByUpdateTime) sortBy(catalogs, ascending, [](const Catalog& c) { return c.updateTime; });
    sortContents(contents);
    return CloudStore::page(std::move(catalogs), std::move(contents), first, last);
}

}  // namespace velora::testserver
