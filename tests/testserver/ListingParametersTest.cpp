/*
 * Checks how the parameters of a listing request choose entries, and which names and depths the
 * store refuses. SetUp fills one folder with three catalogs and three files, and listed() sends
 * the full list through ListingParameters. Its result is a short text such as "cy/6", the initials
 * of the page and then the total. Creation order, sizes and suffixes in SetUp decide the expected
 * texts, so a change there changes the whole table.
 */
#include "testserver/ListingParameters.h"

#include <gtest/gtest.h>

#include "testserver/CloudStore.h"
#include "testserver/XmlRequest.h"

using namespace velora::testserver;

namespace {

class ListingParametersTest : public ::testing::Test {
protected:
    CloudStore store;
    std::string parent;

    void SetUp() override {
        // Catalogs are made in the order b, a, c and files in the order y, x, z, so an unsorted
        // listing differs from a sorted one. The sizes 3, 1 and 2 give yet another order.
        parent = store.createCatalog(store.topCatalogID(), "p").value.catalogID;
        for (const char* name : {"b", "a", "c"}) store.createCatalog(parent, name);
        store.addContent(parent, "y.jpg", velora::platform::Bytes(3));
        store.addContent(parent, "x.mp3", velora::platform::Bytes(1));
        store.addContent(parent, "z.pdf", velora::platform::Bytes(2));
    }

    std::string listed(const std::string& parameters) {
        const auto request = XmlRequest::parse("<getDisk>" + parameters + "</getDisk>");
        EXPECT_TRUE(request);
        // An end of 0 means no upper limit, so the store returns everything and the paging under
        // test is left to chosen().
        auto all = store.list(parent, 1, 0).value;
        const auto page = ListingParameters::of(*request).chosen(all.catalogs, all.contents);
        std::string names;
        for (const auto& catalog : page.catalogs) names += catalog.catalogName;
        for (const auto& content : page.contents) names += content.contentName.substr(0, 1);
        // The total is counted after filtering but before paging, so a page of two entries can
        // still report 6.
        return names + "/" + std::to_string(page.total);
    }
};

// Numbers start at 1 and run through the catalogs and on into the files, so 3 to 4 of b, a, c, y,
// x, z gives "cy". A content type filter leaves the catalogs in. Direction 0 reverses just the
// kind that has a sort type, and values that are not numbers count as absent.
TEST_F(ListingParametersTest, FiltersSortsAndPages) {
    const struct {
        const char* parameters;
        const char* names;
    } cases[] = {
        {"", "bacyxz/6"},
        {"<filterType>1</filterType>", "bac/3"},
        {"<filterType>2</filterType>", "yxz/3"},
        {"<contentType>1</contentType>", "bacy/4"},
        {"<contentType>10</contentType>", "bacz/4"},
        {"<catalogSortType>0</catalogSortType><contentSortType>0</contentSortType>", "abcxyz/6"},
        {"<catalogSortType>0</catalogSortType><sortDirection>0</sortDirection>", "cbayxz/6"},
        {"<contentSortType>1</contentSortType>", "bacxzy/6"},
        {"<contentSortType>1</contentSortType><sortDirection>0</sortDirection>", "bacyzx/6"},
        {"<startNumber>3</startNumber><endNumber>4</endNumber>", "cy/6"},
        {"<startNumber>-1</startNumber><endNumber>2</endNumber>", "ba/6"},
        {"<startNumber>5</startNumber><endNumber>0</endNumber>", "xz/6"},
        {"<filterType>x</filterType><sortDirection>down</sortDirection><startNumber>one</startNumber>", "bacyxz/6"},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.parameters), c.names) << c.parameters;
}

TEST_F(ListingParametersTest, NamesTheServiceRefuses) {
    EXPECT_EQ(store.createCatalog(parent, "a").code, CloudStore::kCatalogNameTaken);
    EXPECT_EQ(store.createCatalog(parent, "").code, CloudStore::kBadNewCatalogName);
    EXPECT_EQ(store.createCatalog(parent, "a*").code, CloudStore::kBadNewCatalogName);
    // The refused creations above added nothing, so b is still entry 1 and y.jpg, after three
    // catalogs, is entry 4.
    const auto b = store.list(parent, 1, 1).value.catalogs[0].catalogID;
    EXPECT_EQ(store.renameCatalog(b, "a").code, CloudStore::kCatalogNameTaken);
    EXPECT_EQ(store.renameCatalog(b, "<b>").code, CloudStore::kBadCatalogRename);
    EXPECT_EQ(store.renameCatalog(b, "b").code, CloudStore::kOK) << "its own name again";
    const auto y = store.list(parent, 4, 4).value.contents[0].contentID;
    EXPECT_EQ(store.updateContent(y, std::string("x.mp3"), std::nullopt, std::nullopt).code,
              CloudStore::kContentNameTaken);
    EXPECT_EQ(store.updateContent(y, std::string("a/b"), std::nullopt, std::nullopt).code,
              CloudStore::kBadContentName);
    std::string deepest = parent;  // level 2
    for (int level = 3; level <= CloudStore::kDeepestLevel; ++level)
        deepest = store.createCatalog(deepest, "d").value.catalogID;
    // The loop ends with a catalog at the deepest level, so one more below it must fail. Each "d"
    // lies inside the one before, so the name is not the reason.
    EXPECT_EQ(store.createCatalog(deepest, "d").code, CloudStore::kTooDeep);
}

}  // namespace
